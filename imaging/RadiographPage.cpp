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

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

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

RadiographPage::RadiographPage(data::DataModule& data, controls::DataSource* radiographs, platform::Dialogs& dialogs,
                               QWidget* parent)
    : QWidget(parent), m_data(data), m_radiographs(radiographs), m_dialogs(dialogs)
{
    setObjectName(u"RadiographPage"_s);
    auto* page = new QGridLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setHorizontalSpacing(12);

    DBMemo1 = new controls::DBMemo(this);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    DBMemo1->setDataSource(radiographs);
    DBMemo1->setDataField(u"NOTAS"_s);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(heading(u"Anotações sobre as Imagens Digitalizadas..."_s, DBMemo1, this), 0, 0);
    page->addWidget(DBMemo1, 1, 0);

    auto* pictureColumn = new QWidget(this);
    auto* picture = new QVBoxLayout(pictureColumn);
    picture->setContentsMargins(0, 0, 0, 0);
    DBImage1 = new RadiographImage(pictureColumn);
    DBImage1->setObjectName(u"DBImage1"_s);
    DBImage1->setDataSource(radiographs);
    DBImage1->setDataField(u"IMAGEM"_s);
    DBImage1->setStretch(true);
    DBImage1->setFixedSize(185, 193);
    DBImage1->setFrameStyle(QFrame::Box | QFrame::Plain);
    DBImage1->setCursor(Qt::PointingHandCursor);
    setHint(DBImage1, u"botão da direita p/ menu..."_s);
    DBImage1->setContextMenuPolicy(Qt::CustomContextMenu);
    picture->addWidget(DBImage1, 0, Qt::AlignHCenter);

    auto* buttons = new QGridLayout;
    auto button = [pictureColumn, buttons](const QString& name, const QString& caption, QStyle::StandardPixmap icon, int row, int column) {
        auto* b = new QPushButton(pictureColumn->style()->standardIcon(icon), caption, pictureColumn);
        b->setObjectName(name);
        buttons->addWidget(b, row, column);
        return b;
    };
    BitBtn1 = button(u"BitBtn1"_s, u"Anterior"_s, QStyle::SP_ArrowLeft, 0, 0);
    BitBtn2 = button(u"BitBtn2"_s, u"Próxima"_s, QStyle::SP_ArrowRight, 0, 1);
    BitBtn3 = button(u"BitBtn3"_s, u"Nova"_s, QStyle::SP_DialogOpenButton, 1, 0);
    BitBtn4 = button(u"BitBtn4"_s, u"Remover"_s, QStyle::SP_DialogDiscardButton, 1, 1);
    picture->addLayout(buttons);
    picture->addStretch(1);
    page->addWidget(heading(u"Imagem Fotográfica"_s, DBImage1, this), 0, 1);
    page->addWidget(pictureColumn, 1, 1);
    page->setColumnStretch(0, 1);
    page->setRowStretch(1, 1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    buildMenu();
}

void RadiographPage::buildMenu()
{
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    auto item = [this](const QString& caption, const QString& hint, void (RadiographPage::*handler)()) {
        QAction* action = PopupMenu2->addAction(caption);
        action->setStatusTip(hint);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    Ecran1 = item(u"Ecran"_s, u"Zoom para tamanho do ecran"_s, &RadiographPage::Ecran1Click);
    PopupMenu2->addSeparator();
    GravaImagem1 = item(u"Gravar Imagem"_s, u"Grava a Imagem após tratamento"_s, &RadiographPage::GravaImagem1Click);
    PopupMenu2->addSeparator();
    Real1 = item(u"Tamanho Real"_s, {}, &RadiographPage::Real1Click);
    PopupMenu2->addSeparator();
    Cortar1 = item(u"Cortar"_s, {}, &RadiographPage::Cortar1Click);
    Copiar1 = item(u"Copiar"_s, {}, &RadiographPage::Copiar1Click);
    Colar1 = item(u"Colar"_s, {}, &RadiographPage::Colar1Click);
    connect(DBImage1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(DBImage1->mapToGlobal(at)); });
}

void RadiographPage::BitBtn1Click()
{
    m_radiographs->attempt([this] { m_data.radiographs.prior(); });
}

void RadiographPage::BitBtn2Click()
{
    m_radiographs->attempt([this] { m_data.radiographs.next(); });
}

void RadiographPage::changeAndPost(const QVariant& picture)
{
    m_radiographs->attempt([&] {
        engine::Table& rows = m_data.radiographs;
        rows.edit();
        rows.fieldByName(u"IMAGEM"_s).setValue(picture);
        rows.post();
    });
}

void RadiographPage::BitBtn3Click()
{
    platform::FileDialogOptions options;
    options.title = u"Abrir imagens de Raios X"_s;
    options.filter = u"Imagens de BitMap|*.bmp|Ficheiros Gif|*.gif"_s;
    options.defaultExtension = u"*.bmp"_s;
    const std::optional<QString> chosen = m_dialogs.openFile(options);
    if (!chosen)
        return;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs.message(u"Não foi possível ler o ficheiro «%1»: %2."_s.arg(*chosen, file.errorString()));
        return;
    }
    changeAndPost(file.readAll());
}

void RadiographPage::BitBtn4Click()
{
    changeAndPost(QVariant());
}

void RadiographPage::openZoom(bool naturalSize)
{
    try {
        auto* zoom = new RadiographZoom(m_data, this);
        m_latestZoom = zoom;
        zoom->show();
        zoom->setPicture(DBImage1->picture(), naturalSize);
    } catch (const engine::EngineError& error) {
        m_dialogs.message(error.message());
    }
}

void RadiographPage::Ecran1Click()
{
    openZoom(false);
}

void RadiographPage::Real1Click()
{
    openZoom(true);
}

void RadiographPage::GravaImagem1Click()
{
    platform::FileDialogOptions options;
    options.title = u"Gravar Imagem"_s;
    options.filter = u"All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
                     u"Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"_s;
    const std::optional<QString> chosen = m_dialogs.saveFile(options);
    const QImage& shown = DBImage1->picture();
    if (!chosen || shown.isNull())
        return;
    // Bitmap data whatever the name says; written aside and renamed, so a failure leaves the old file.
    QSaveFile file(*chosen);
    if (!file.open(QIODevice::WriteOnly) || !shown.save(&file, "BMP") || !file.commit())
        m_dialogs.message(u"Não foi possível gravar a imagem em «%1»: %2."_s.arg(*chosen, file.errorString()));
}

void RadiographPage::Cortar1Click()
{
    DBImage1->cutToClipboard();
}

void RadiographPage::Copiar1Click()
{
    DBImage1->copyToClipboard();
}

void RadiographPage::Colar1Click()
{
    DBImage1->pasteFromClipboard();
}

} // namespace imaging
