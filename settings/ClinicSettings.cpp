// The clinic parameters window: the eleven boxes, their colours, the logo preview and the "Pastas..." dialog.
#include "settings/ClinicSettings.h"

#include "controls/Colors.h"
#include "controls/DBEdit.h"
#include "controls/DataSource.h"
#include "controls/FocusLook.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <functional>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// The most characters the logo box takes by typing; a longer path written by chooseLogoFile is
// kept whole.
constexpr int LogoTypedLength = 50;

// A bound box of this window: tells its owner about Enter and leaving, and may limit what is typed
// (a longer value set by the program stays whole).
class EmpresaEdit : public controls::DBEdit {
public:
    using DBEdit::DBEdit;
    std::function<void()> onExit;
    std::function<void(int)> onKeyPress;
    // 0 means no limit. The constructor gives 50 to the logo box and 5 to each hour box.
    int typedLimit = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Only keys that would add a printable character count; Backspace, the arrow keys and Ctrl
        // combinations always pass.
        const bool inserts = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
        // The new length counts the key's text in place of the selection. Example: with a limit of
        // 5 and 09:00 in the box, typing 1 gives 5 - 0 + 1 = 6 and is swallowed; with 00 selected
        // it gives 5 - 2 + 1 = 4 and goes in.
        if (typedLimit > 0 && inserts && this->text().size() - selectedText().size() + text.size() > typedLimit) {
            event->accept();
            return;
        }
        DBEdit::keyPressEvent(event);
        // The owner is told after the box has handled the key; swallowed keys are not passed on.
        if (onKeyPress)
            onKeyPress(event->key());
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        DBEdit::focusOutEvent(event);
        // Focus lost to a popup or to another window does not count as leaving, so a message box
        // does not set off the check again.
        if (onExit && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
            onExit();
    }
};

QString readFailure(const QImageReader& reader)
{
    // The known reader errors get a Portuguese text; an unknown error, or any value not listed,
    // falls back to the reader's own string.
    switch (reader.error()) {
    case QImageReader::FileNotFoundError: return u"o ficheiro não existe"_s;
    case QImageReader::UnsupportedFormatError: return u"formato de imagem desconhecido"_s;
    case QImageReader::InvalidDataError: return u"o ficheiro não contém uma imagem válida"_s;
    case QImageReader::DeviceError: return u"o ficheiro não pode ser lido"_s;
    case QImageReader::UnknownError: break;
    }
    return reader.errorString();
}

// The file a path names, found letter case aside when the path as written names none: the logo field
// turns typed letters into capitals, and folder and file names here tell capitals from small letters.
QString existingPath(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    // A relative path is resolved against the current directory and cleaned first, so every part
    // can be matched folder by folder.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(path)));
    QStringList parts = absolute.split(u'/');
    // On Windows the first part is a drive such as C:; elsewhere it is empty, and the root becomes
    // /.
    QString found = parts.takeFirst() + u'/'; // the root
    for (const QString& part : std::as_const(parts)) {
        if (part.isEmpty())
            continue;
        const QDir folder(found);
        QString match;
        // An exact name wins. Otherwise the first entry equal to the part in any letter case is
        // taken, hidden and system entries included. Example: /data/LOGO.BMP becomes
        // /data/logo.bmp when only logo.bmp is there.
        if (folder.exists(part)) {
            match = part;
        } else {
            for (const QString& entry :
                 folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    match = entry;
                    break;
                }
        }
        // If any part has no match, the path comes back as written, so the read error names the
        // path the user typed.
        if (match.isEmpty())
            return path;
        found = folder.filePath(match);
    }
    return found;
}

} // namespace

// ---- logo preview -------------------------------------------------------------------------

LogoPreview::LogoPreview(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(122, 112);
}

void LogoPreview::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void LogoPreview::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // drawImage stretches the picture to fill the frame's contents without keeping its
    // proportions; an empty picture leaves only the frame.
    painter.drawImage(contentsRect(), m_picture);
}

// ---- window -------------------------------------------------------------------------------

ClinicSettings::ClinicSettings(data::DataModule& data, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowStaysOnTopHint),
      m_data(data), m_openingDirectory(QDir::currentPath())
{
    setObjectName(u"ClinicSettings"_s);
    setWindowTitle(u"Parâmetros Gerais..."_s);
    setFixedSize(720, 250);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, controls::colorFromBgr(16744448));
    setPalette(background);

    // Every box below edits data.clinic through this source, whose errors show as plain messages.
    m_clinicSource = new controls::DataSource(&data.clinic, this);
    m_clinicSource->setObjectName(u"clinicSource"_s);
    m_clinicSource->setErrorReporter([&data](const QString& message) { data.dialogs().message(message); });

    m_clinicBox = new QGroupBox(u"Dados Empresa..."_s, this);
    m_clinicBox->setObjectName(u"clinicBox"_s);
    m_clinicBox->setAutoFillBackground(true);
    QPalette grey = m_clinicBox->palette();
    grey.setColor(QPalette::Window, controls::colorFromBgr(15658734));
    m_clinicBox->setPalette(grey);

    // Blue text on light yellow; the focused box the other way round.
    const QColor blue = controls::colorFromBgr(16744448);
    const QColor yellow = controls::colorFromBgr(13828095);
    const controls::Look look{{yellow, blue, false}, {blue, yellow, false}};

    struct FieldRow {
        QString field;
        QString label;
        QString hint;
        bool upper;
    };
    // The place calls and the tab order use each box's position in this list, so reordering the
    // rows moves boxes on the window. upper marks the boxes that turn typed letters into capitals.
    const QList<FieldRow> rows{
        {u"NOMEE"_s, u"Nome"_s, u"Nome da Empresa"_s, false},
        {u"MORADAE"_s, u"Morada"_s, u"Morada da Empresa"_s, false},
        {u"CPE"_s, u"C.P."_s, u"Código Postal"_s, true},
        {u"LOCALE"_s, QString(), u"Localidade"_s, true},
        {u"TELEFAXE"_s, u"Telfs./Fax"_s, u"Telefone e Fax"_s, true},
        {u"CONTRIBE"_s, u"Núm. Contrib."_s, u"Número de Contribuinte"_s, true},
        {u"CSE"_s, u"Cap. Social"_s, u"Capital Social (Ex.: 1.000.000$00)"_s, true},
        {u"LOGOTE"_s, u"Ficheiro do Logotipo"_s, u"Localização e Nome do ficheiro que contém o Logotipo (*.bmp)"_s,
         true},
        {u"DESCR1E"_s, u"Descrição  1 - Abaixo do Nome"_s, u"Campo de Descição (Ex.: Filial, ...)"_s, false},
        {u"DESCR3E"_s, u"Descrição  2 - Abaixo da Descr. 1"_s, u"Campo de descrição"_s, false},
        {u"DESCR2E"_s, u"Descrição  3 - Nº. Reg. Conserv."_s, u"Nº. do Regiso da Conservatória e Comarca"_s, false},
    };
    QList<QLabel*> labels;
    for (const FieldRow& row : rows) {
        auto* box = new EmpresaEdit(m_clinicBox);
        box->setObjectName(u"DBEdit_"_s + row.field);
        box->setDataSource(m_clinicSource);
        box->setDataField(row.field);
        if (row.upper)
            box->setCharCase(controls::DBEdit::CharCase::Upper);
        box->setToolTip(row.hint);
        box->setStatusTip(row.hint);
        controls::setFocusLook(box, look);
        // Only the logo box reloads the preview, both when it is left and on Enter, Return or Tab.
        if (row.field == u"LOGOTE") {
            box->typedLimit = LogoTypedLength;
            box->onExit = [this] { loadLogo(); };
            box->onKeyPress = [this](int key) { loadLogoOnKey(key); };
            m_logoFileBox = box;
        }
        if (row.field == u"CPE")
            m_postalCodeBox = box;
        m_fields.append(box);
        QLabel* label = row.label.isEmpty() ? nullptr : new QLabel(row.label, m_clinicBox);
        if (label)
            label->setBuddy(box);
        labels.append(label);
    }
    m_postalCodeBox->setMaximumWidth(80);

    // The practice's hours, which the appointment book shows.
    for (const auto& [field, hint] :
         {std::pair{u"HORAABERTURA"_s, u"Hora de abertura do consultório (Ex.: 09:00)"_s},
          std::pair{u"HORAFECHO"_s, u"Hora de encerramento do consultório (Ex.: 19:00)"_s}}) {
        auto* box = new EmpresaEdit(m_clinicBox);
        box->setObjectName(u"DBEdit_"_s + field);
        box->setDataSource(m_clinicSource);
        box->setDataField(field);
        box->setToolTip(hint);
        box->setStatusTip(hint);
        box->setMaximumWidth(60);
        box->typedLimit = 5;
        controls::setFocusLook(box, look);
        const QString name = field;
        // The field name is copied into the lambda, because the loop's binding does not outlive
        // the loop.
        box->onExit = [this, name] { checkHour(name); };
        m_hourBoxes.append(box);
    }

    m_chooseLogoButton = new QToolButton(m_clinicBox);
    m_chooseLogoButton->setObjectName(u"chooseLogoButton"_s);
    m_chooseLogoButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_chooseLogoButton->setToolTip(u"Pastas..."_s);
    m_chooseLogoButton->setStatusTip(u"Pastas..."_s);
    // The button never takes the focus, so clicking it leaves the logo box focused and does not
    // run that box's leave check first.
    m_chooseLogoButton->setFocusPolicy(Qt::NoFocus);
    m_chooseLogoButton->setAutoRaise(true);
    connect(m_chooseLogoButton, &QToolButton::clicked, this, &ClinicSettings::chooseLogoFile);

    m_logoPreview = new LogoPreview(m_clinicBox);
    m_logoPreview->setObjectName(u"logoPreview"_s);

    auto* grid = new QGridLayout(m_clinicBox);
    grid->setContentsMargins(8, 2, 8, 4);
    grid->setVerticalSpacing(2);
    grid->setHorizontalSpacing(6);
    // Puts a row's label at the given column and its box just to the right of it, over span
    // columns; a null label is left out. Example: place(6, 4, 3, 2) puts Cap. Social at column 3
    // and its box over columns 4 and 5.
    auto place = [&](int index, int gridRow, int column, int span) {
        if (labels[index])
            grid->addWidget(labels[index], gridRow, column);
        grid->addWidget(m_fields[index], gridRow, column + 1, 1, span);
    };
    place(0, 0, 0, 5); // Nome
    place(1, 1, 0, 5); // Morada
    // The town and the telephones get whole rows: a town's name and a "Tel. … - Fax …" line fit.
    place(2, 2, 0, 1); // C.P.
    // The town box has no label and sits beside the postal code, over columns 2 to 5.
    grid->addWidget(m_fields[3], 2, 2, 1, 4);
    place(4, 3, 0, 5); // Telfs./Fax
    place(5, 4, 0, 2); // Núm. Contrib.
    place(6, 4, 3, 2); // Cap. Social
    place(7, 5, 0, 4); // Ficheiro do Logotipo
    grid->addWidget(m_chooseLogoButton, 5, 5);
    place(8, 6, 0, 5);
    place(9, 7, 0, 5);
    place(10, 8, 0, 5);
    // The preview takes column 6 over rows 0 to 4; the hours take rows 6 and 7 of the same column.
    grid->addWidget(m_logoPreview, 0, 6, 5, 1, Qt::AlignTop | Qt::AlignRight);
    auto* hours = new QGridLayout;
    hours->setSpacing(2);
    hours->addWidget(new QLabel(u"Abertura"_s, m_clinicBox), 0, 0);
    hours->addWidget(m_hourBoxes[0], 0, 1);
    hours->addWidget(new QLabel(u"Encerramento"_s, m_clinicBox), 1, 0);
    hours->addWidget(m_hourBoxes[1], 1, 1);
    grid->addLayout(hours, 6, 6, 2, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(m_clinicBox);

    // Tab runs down the rows in list order and then through the two hour boxes.
    for (int i = 1; i < m_fields.size(); ++i)
        setTabOrder(m_fields[i - 1], m_fields[i]);
    setTabOrder(m_fields.last(), m_hourBoxes[0]);
    setTabOrder(m_hourBoxes[0], m_hourBoxes[1]);
}

// An hour is kept as "HH:mm"; anything else is told, and the book keeps its usual hours meanwhile.
void ClinicSettings::checkHour(const QString& fieldName)
{
    // There is nothing to check while the clinic table is closed or lacks the field, nor when the
    // value is empty.
    engine::Field* field = m_data.clinic.isActive() ? m_data.clinic.findField(fieldName) : nullptr;
    if (!field)
        return;
    const QString typed = field->asString().trimmed();
    if (typed.isEmpty())
        return;
    // The form is one or two digits for the hour, then a colon, h, H or a dot, then two digits for
    // the minutes. Example: 9h30 matches and becomes 09:30; 25:00 matches but is not a valid time;
    // 0930 does not match.
    static const QRegularExpression form(u"^(\\d{1,2})[:hH.](\\d{2})$"_s);
    const QRegularExpressionMatch match = form.match(typed);
    const QTime time = match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt()) : QTime();
    if (!time.isValid()) {
        m_data.dialogs().message(u"A hora «%1» não é válida: escreva-a como 09:00."_s.arg(typed));
        return;
    }
    const QString normal = time.toString(u"HH:mm"_s);
    // The normal form is written only while the row is being edited, so this check never puts a
    // row that is only shown into edit mode.
    if (normal != typed && m_data.clinic.state() != engine::DatasetState::Browse)
        m_data.attempt([&] { field->setAsString(normal); });
}

ClinicSettings::~ClinicSettings() = default;

void ClinicSettings::loadLogo(bool fromActivation)
{
    engine::Field* field = m_data.clinic.isActive() ? m_data.clinic.findField(u"LOGOTE"_s) : nullptr;
    const QString path = field ? field->asString() : QString();
    // With no path, the preview is emptied and the last reported failure is forgotten.
    if (path.isEmpty()) {
        m_logoPreview->setPicture(QImage());
        m_reportedPath.clear();
        return;
    }
    // A path without a folder is taken from the working directory of the moment.
    QImageReader reader(existingPath(path));
    const QImage picture = reader.read();
    // A successful read forgets the last failure, so the same path is reported again if it fails
    // later.
    if (!picture.isNull()) {
        m_logoPreview->setPicture(picture);
        m_reportedPath.clear();
        return;
    }
    m_logoPreview->setPicture(QImage());
    // Each activation reloads the logo. A failing path is reported once rather than at every
    // activation, while leaving the box, Enter or Pastas... report it every time.
    if (fromActivation && path == m_reportedPath)
        return;
    m_reportedPath = path;
    m_data.dialogs().message(
        u"Não foi possível carregar a imagem «%1»: %2."_s.arg(QDir::toNativeSeparators(path), readFailure(reader)));
}

void ClinicSettings::showClinicRow()
{
    if (!m_data.clinic.isActive())
        return;
    // The first row is shown at each activation; if moving there fails, the logo is left as it
    // was.
    if (!m_clinicSource->attempt([this] { m_data.clinic.first(); }))
        return;
    // An empty path does not clear the preview here; loadLogo clears it only when called from the
    // box or the dialog.
    if (!m_data.clinic.fieldByName(u"LOGOTE"_s).asString().isEmpty())
        loadLogo(true);
}

void ClinicSettings::loadLogoOnKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab)
        loadLogo();
}

void ClinicSettings::chooseLogoFile()
{
    platform::FileDialogOptions options;
    options.title = u"Ficheiro do Logotipo"_s;
    options.filter = u"*.BMP|*.bmp"_s;
    const std::optional<QString> chosen = m_data.dialogs().openFile(options);
    if (!chosen)
        return;
    engine::Table& clinic = m_data.clinic;
    // The chosen file is stored as an absolute path with the platform's separators, so it does not
    // depend on the directory the dialog leaves current.
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    const bool written = m_clinicSource->attempt([&] {
        if (!clinic.isEditing())
            clinic.edit(); // an empty table gets its row here
        clinic.fieldByName(u"LOGOTE"_s).setAsString(QDir::toNativeSeparators(path));
    });
    // The preview is reloaded only when the path has gone into the field.
    if (written)
        loadLogo();
}

bool ClinicSettings::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        showClinicRow();
    return QWidget::event(event);
}

void ClinicSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show made by the program records the directory and recentres the window; restoring
    // from minimised changes neither.
    if (event->spontaneous())
        return;
    m_openingDirectory = QDir::currentPath();
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        // The whole frame, title bar included, is centred in the screen's available area.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ClinicSettings::closeEvent(QCloseEvent* event)
{
    engine::Table& clinic = m_data.clinic;
    // A pending edit must be posted before the window may close.
    if (clinic.isActive() && clinic.isEditing()) {
        try {
            clinic.post();
        } catch (const engine::Abort&) {
            event->ignore();
            return;
        } catch (const engine::EngineError& error) {
            // The close ends here with the engine's message; the row stays in edit mode.
            m_data.dialogs().detailedMessage(error.message(), error.details());
            event->ignore();
            return;
        }
    }
    event->accept();
    QWidget::closeEvent(event);
    // Files named without a folder are found where they were before the logo dialog.
    QDir::setCurrent(m_openingDirectory);
}

} // namespace settings
