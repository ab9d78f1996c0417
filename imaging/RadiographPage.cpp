// Page 4 "Raios X": notes, picture box with its menu, the four buttons, and the zoom windows it opens.
#include "imaging/RadiographPage.h"

#include "controls/DBMemo.h"
#include "controls/DataSource.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "imaging/RadiographImage.h"
#include "imaging/RadiographZoom.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace imaging {

namespace {

// The same text serves as the tooltip and as the status-bar tip.
void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

// Setting a buddy ties the heading to the control it names.
QLabel* heading(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// A two-column grid: the notes and their heading on the left, the picture column on the right.
// Only the notes column and the second row stretch.
RadiographPage::RadiographPage(data::DataModule& data, controls::DataSource* radiographs, platform::Dialogs& dialogs,
                               QWidget* parent)
    : QWidget(parent), m_data(data), m_radiographs(radiographs), m_dialogs(dialogs)
{
    setObjectName(u"RadiographPage"_s);
    auto* page = new QGridLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setHorizontalSpacing(12);

    m_notesMemo = new controls::DBMemo(this);
    m_notesMemo->setObjectName(u"notesMemo"_s);
    // The memo and the picture box share one source, so both follow the same current row that the
    // buttons move.
    m_notesMemo->setDataSource(radiographs);
    m_notesMemo->setDataField(u"NOTAS"_s);
    m_notesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(heading(u"Anotações sobre as Imagens Digitalizadas..."_s, m_notesMemo, this), 0, 0);
    page->addWidget(m_notesMemo, 1, 0);

    auto* pictureColumn = new QWidget(this);
    auto* picture = new QVBoxLayout(pictureColumn);
    picture->setContentsMargins(0, 0, 0, 0);
    m_pictureBox = new RadiographImage(pictureColumn);
    m_pictureBox->setObjectName(u"pictureBox"_s);
    m_pictureBox->setDataSource(radiographs);
    m_pictureBox->setDataField(u"IMAGEM"_s);
    m_pictureBox->setStretch(true);
    // The box keeps this fixed size, and with stretch on, every picture is scaled into 185 by 193.
    m_pictureBox->setFixedSize(185, 193);
    m_pictureBox->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_pictureBox->setCursor(Qt::PointingHandCursor);
    setHint(m_pictureBox, u"botão da direita p/ menu..."_s);
    // With a custom policy, a right click emits customContextMenuRequested instead of showing a
    // default menu; buildMenu connects that signal, so it must run after the box exists, as it
    // does at the end.
    m_pictureBox->setContextMenuPolicy(Qt::CustomContextMenu);
    picture->addWidget(m_pictureBox, 0, Qt::AlignHCenter);

    auto* buttons = new QGridLayout;
    // The buttons take their icons from the picture column's style and are children of that
    // column.
    auto button = [pictureColumn, buttons](const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                                           int row, int column) {
        auto* b = new QPushButton(pictureColumn->style()->standardIcon(icon), caption, pictureColumn);
        b->setObjectName(name);
        buttons->addWidget(b, row, column);
        return b;
    };
    m_previousButton = button(u"previousButton"_s, u"Anterior"_s, QStyle::SP_ArrowLeft, 0, 0);
    m_nextButton = button(u"nextButton"_s, u"Próxima"_s, QStyle::SP_ArrowRight, 0, 1);
    m_newButton = button(u"newButton"_s, u"Nova"_s, QStyle::SP_DialogOpenButton, 1, 0);
    m_removeButton = button(u"removeButton"_s, u"Remover"_s, QStyle::SP_DialogDiscardButton, 1, 1);
    picture->addLayout(buttons);
    picture->addStretch(1);
    page->addWidget(heading(u"Imagem Fotográfica"_s, m_pictureBox, this), 0, 1);
    page->addWidget(pictureColumn, 1, 1);
    page->setColumnStretch(0, 1);
    page->setRowStretch(1, 1);

    connect(m_previousButton, &QPushButton::clicked, this, [this] { previousRadiograph(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { nextRadiograph(); });
    connect(m_newButton, &QPushButton::clicked, this, [this] { loadPicture(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removePicture(); });
    buildMenu();
}

void RadiographPage::buildMenu()
{
    m_pictureMenu = new QMenu(this);
    m_pictureMenu->setObjectName(u"pictureMenu"_s);
    // Each item runs its handler through a member pointer. An empty hint leaves both tips empty.
    auto item = [this](const QString& name, const QString& caption, const QString& hint,
                       void (RadiographPage::*handler)()) {
        QAction* action = m_pictureMenu->addAction(caption);
        action->setObjectName(name);
        action->setStatusTip(hint);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    m_zoomToScreenAction =
        item(u"zoomToScreenAction"_s, u"Ecran"_s, u"Zoom para tamanho do ecran"_s, &RadiographPage::zoomToScreen);
    m_pictureMenu->addSeparator();
    m_saveAction =
        item(u"saveAction"_s, u"Gravar Imagem"_s, u"Grava a Imagem após tratamento"_s, &RadiographPage::savePicture);
    m_pictureMenu->addSeparator();
    m_naturalSizeAction = item(u"naturalSizeAction"_s, u"Tamanho Real"_s, {}, &RadiographPage::zoomNaturalSize);
    m_pictureMenu->addSeparator();
    m_cutAction = item(u"cutAction"_s, u"Cortar"_s, {}, &RadiographPage::cutPicture);
    m_copyAction = item(u"copyAction"_s, u"Copiar"_s, {}, &RadiographPage::copyPicture);
    m_pasteAction = item(u"pasteAction"_s, u"Colar"_s, {}, &RadiographPage::pastePicture);
    // The click point arrives in the box's own coordinates, and popup needs screen coordinates.
    connect(m_pictureBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_pictureMenu->popup(m_pictureBox->mapToGlobal(at)); });
}

void RadiographPage::previousRadiograph()
{
    m_radiographs->attempt([this] { m_data.radiographs.prior(); });
}

void RadiographPage::nextRadiograph()
{
    m_radiographs->attempt([this] { m_data.radiographs.next(); });
}

void RadiographPage::changeAndPost(const QVariant& picture)
{
    // The steps are edit, then set IMAGEM, then post; the change is stored only once post runs.
    m_radiographs->attempt([&] {
        engine::Table& rows = m_data.radiographs;
        rows.edit();
        rows.fieldByName(u"IMAGEM"_s).setValue(picture);
        rows.post();
    });
}

void RadiographPage::loadPicture()
{
    platform::FileDialogOptions options;
    options.title = u"Abrir imagens de Raios X"_s;
    options.filter = u"Imagens de BitMap|*.bmp|Ficheiros Gif|*.gif"_s;
    options.defaultExtension = u"*.bmp"_s;
    const std::optional<QString> chosen = m_dialogs.openFile(options);
    if (!chosen)
        return;
    QFile file(*chosen);
    // If the file cannot be opened, the message gives its name and Qt's error text, and the row is
    // not touched.
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.message(u"Não foi possível ler o ficheiro «%1»: %2."_s.arg(*chosen, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    // An empty file would empty the picture as "Remover" does, without a word: refuse it.
    if (bytes.isEmpty()) {
        m_dialogs.message(
            u"O ficheiro «%1» está vazio: não tem nenhuma imagem. A imagem não foi alterada."_s.arg(*chosen));
        return;
    }
    // The raw file bytes are stored undecoded; whether they can be read is decided only when
    // RadiographImage shows the row.
    changeAndPost(bytes);
}

void RadiographPage::removePicture()
{
    // A null QVariant empties the IMAGEM field of the current row.
    changeAndPost(QVariant());
}

void RadiographPage::openZoom(bool naturalSize)
{
    try {
        // Every zoom window is a child of this page and deletes itself on close, so m_latestZoom,
        // a QPointer, turns null when the last one is closed. An EngineError thrown while it is
        // built or shown appears as a message.
        auto* zoom = new RadiographZoom(m_data, this);
        m_latestZoom = zoom;
        zoom->show();
        // The zoom window holds a copy of the picture shown at this moment; later changes to the
        // row do not reach it.
        zoom->setPicture(m_pictureBox->picture(), naturalSize);
    } catch (const engine::EngineError& error) {
        m_dialogs.message(error.message());
    }
}

void RadiographPage::zoomToScreen()
{
    openZoom(false);
}

void RadiographPage::zoomNaturalSize()
{
    openZoom(true);
}

void RadiographPage::savePicture()
{
    platform::FileDialogOptions options;
    options.title = u"Gravar Imagem"_s;
    options.filter = u"All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
                     u"Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"_s;
    const std::optional<QString> chosen = m_dialogs.saveFile(options);
    // If the box is empty, nothing is written and no message appears, even after a file name has
    // been chosen.
    const QImage& shown = m_pictureBox->picture();
    if (!chosen || shown.isNull())
        return;
    // Bitmap data whatever the name says; written aside and renamed, so a failure leaves the old file.
    QSaveFile file(*chosen);
    // The three steps stop at the first failure; commit, which replaces the target, runs only
    // after the bitmap has been saved in full.
    if (!file.open(QIODevice::WriteOnly) || !shown.save(&file, "BMP") || !file.commit())
        m_dialogs.message(u"Não foi possível gravar a imagem em «%1»: %2."_s.arg(*chosen, file.errorString()));
}

void RadiographPage::cutPicture()
{
    // Cut, copy and paste all go to the picture box, which handles the clipboard and the row
    // change.
    m_pictureBox->cutToClipboard();
}

void RadiographPage::copyPicture()
{
    m_pictureBox->copyToClipboard();
}

void RadiographPage::pastePicture()
{
    m_pictureBox->pasteFromClipboard();
}

} // namespace imaging
