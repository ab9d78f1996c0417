// The window "Configuração de ligação a Raio X": the Julie program file, the CDR edition and folders.
#include "imaging/ImagingLinkSettings.h"

#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace imaging {

namespace {

// Plain text, so a caption is always shown literally and never read as rich text; title and
// example both start from this label.
QLabel* label(const QString& text, QWidget* parent)
{
    auto* widget = new QLabel(text, parent);
    widget->setTextFormat(Qt::PlainText);
    return widget;
}

QLabel* title(const QString& text, QWidget* parent)
{
    QLabel* widget = label(text, parent);
    QFont font = widget->font();
    font.setBold(true);
    // The bold title is 1.2 times the inherited size, so an 8 pt font becomes 9.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    widget->setFont(font);
    return widget;
}

QLabel* example(const QString& text, QWidget* parent)
{
    QLabel* widget = label(text, parent);
    QPalette palette = widget->palette();
    // Only the WindowText role turns grey, which is the role a label draws its text with.
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    widget->setPalette(palette);
    return widget;
}

QPushButton* saveButton(const QString& caption, QWidget* parent)
{
    // The icon comes from the parent's style, so parent must not be null.
    auto* button = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogSaveButton), caption, parent);
    button->setMinimumWidth(100);
    return button;
}

// A caption followed on the same line by its grey example.
QHBoxLayout* captionWithExample(const QString& caption, const QString& exampleText, QWidget* parent)
{
    // Zero spacing puts the example right after the caption, which is why the example texts begin
    // with " -> ". The trailing stretch keeps both on the left.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(label(caption, parent));
    row->addWidget(example(exampleText, parent));
    row->addStretch();
    return row;
}

// The stretch placed before the button pushes it to the right edge.
QHBoxLayout* buttonRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

// The settings file is not opened here: fillFromSettings does that, and open calls it before
// showing, so the save slots can rely on m_settings.
ImagingLinkSettings::ImagingLinkSettings(platform::Dialogs& dialogs, IniFileOpener openIniFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs), m_openIniFile(std::move(openIniFile))
{
    setObjectName(u"ImagingLinkSettings"_s);
    setWindowTitle(u"Configuração de ligação a Raio X"_s);
    resize(460, 290);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"pages"_s);
    m_pages->addTab(buildJuliePage(), u"RVG Julie"_s);
    m_pages->addTab(buildCdrPage(), u"Schick CDR"_s);
    // The CDR tab is the one in front when the window opens.
    m_pages->setCurrentIndex(PageCdr);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // These connections must come after both build functions, because those functions create the
    // buttons; connected earlier, the pointers would still be null.
    connect(m_saveJulieButton, &QPushButton::clicked, this, &ImagingLinkSettings::saveJulie);
    connect(m_saveCdrButton, &QPushButton::clicked, this, &ImagingLinkSettings::saveCdr);
}

ImagingLinkSettings::~ImagingLinkSettings() = default;

QWidget* ImagingLinkSettings::buildJuliePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(u"RVG Julie"_s, page));
    layout->addSpacing(12);
    layout->addWidget(label(u"Ficheiro executável:"_s, page));
    m_julieProgramEdit = new QLineEdit(page);
    m_julieProgramEdit->setObjectName(u"julieProgramEdit"_s);
    layout->addWidget(m_julieProgramEdit);
    layout->addWidget(example(u"Exemplo: c:\\programas\\julie\\mj.exe"_s, page));
    layout->addStretch();
    m_saveJulieButton = saveButton(u"&Gravar"_s, page);
    m_saveJulieButton->setObjectName(u"saveJulieButton"_s);
    layout->addLayout(buttonRow(m_saveJulieButton));
    return page;
}

QWidget* ImagingLinkSettings::buildCdrPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(u"Schick CDR"_s, page));

    m_cdrEditionBox = new QGroupBox(page);
    m_cdrEditionBox->setObjectName(u"cdrEditionBox"_s);
    // This palette goes to each radio button and not to the box, so only the two edition captions
    // turn red.
    QPalette red = m_cdrEditionBox->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::ButtonText, Qt::red);
    auto* columns = new QGridLayout(m_cdrEditionBox);
    // Each button's id is its index, 0 CDR and 1 CDR DICOM, the same numbers that editionFromText
    // reads and cdrProgramFile accepts. The group is exclusive, so at most one is checked.
    m_cdrButtons = new QButtonGroup(this);
    const QStringList editions{u"CDR"_s, u"CDR DICOM"_s};
    for (int index = 0; index < editions.size(); ++index) {
        auto* button = new QRadioButton(editions[index], m_cdrEditionBox);
        button->setPalette(red);
        m_cdrButtons->addButton(button, index);
        columns->addWidget(button, 0, index);
    }
    layout->addWidget(m_cdrEditionBox);

    layout->addLayout(
        captionWithExample(u"Pasta do executável do CDR"_s, u" -> exemplo: c:\\programas\\cdr\\obj"_s, page));
    m_cdrProgramEdit = new QLineEdit(page);
    m_cdrProgramEdit->setObjectName(u"cdrProgramEdit"_s);
    layout->addWidget(m_cdrProgramEdit);
    layout->addLayout(
        captionWithExample(u"Pasta das imagens do CDR"_s, u" -> exemplo: c:\\programas\\cdr\\xrays"_s, page));
    m_cdrImagesEdit = new QLineEdit(page);
    m_cdrImagesEdit->setObjectName(u"cdrImagesEdit"_s);
    layout->addWidget(m_cdrImagesEdit);
    layout->addStretch();
    // "G&ravar" and the Julie page's "&Gravar" use different accelerator letters, so the two save
    // buttons of one window do not share a shortcut.
    m_saveCdrButton = saveButton(u"G&ravar"_s, page);
    m_saveCdrButton->setObjectName(u"saveCdrButton"_s);
    layout->addLayout(buttonRow(m_saveCdrButton));
    return page;
}

// If filling fails, the unique_ptr deletes the window unshown. Close-deletion is set only on
// success, and release then hands the window over to it.
ImagingLinkSettings* ImagingLinkSettings::open(platform::Dialogs& dialogs, IniFileOpener openIniFile, QWidget* parent)
{
    auto window = std::make_unique<ImagingLinkSettings>(dialogs, std::move(openIniFile), parent);
    if (!window->fillFromSettings())
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window.release();
}

bool ImagingLinkSettings::fillFromSettings()
{
    // The opener runs on each fill, so the file is found wherever it lies at that moment. The file
    // is kept for both save buttons and for reading back what they wrote.
    m_settings = m_openIniFile();
    int edition = 0;
    try {
        // A missing key reads as "0", which is CDR. " 1 " trims to 1, while "abc" throws: its
        // message is shown and the window is not opened.
        edition = editionFromText(m_settings->readString(config::cdr, config::edition, u"0"_s));
    } catch (const NumberError& error) {
        m_dialogs.message(error.message());
        return false;
    }
    m_julieProgramEdit->setText(m_settings->readString(config::julie, config::program));
    m_cdrProgramEdit->setText(m_settings->readString(config::cdr, config::program));
    m_cdrImagesEdit->setText(m_settings->readString(config::cdr, config::images));
    // Beyond the last edition the last one shows; below the first, none.
    setCdrIndex(std::min(edition, 1));
    return true;
}

int ImagingLinkSettings::cdrIndex() const
{
    // QButtonGroup::checkedId gives -1 when no button is checked.
    return m_cdrButtons->checkedId();
}

void ImagingLinkSettings::setCdrIndex(int index)
{
    // button() gives null for an id the group does not hold, for example -1 or any negative
    // number.
    if (QAbstractButton* button = m_cdrButtons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; none is shown by lifting exclusivity for the moment.
    m_cdrButtons->setExclusive(false);
    for (QAbstractButton* button : m_cdrButtons->buttons())
        button->setChecked(false);
    m_cdrButtons->setExclusive(true);
}

// Only IniFileError is caught and shown; any other exception leaves this method.
bool ImagingLinkSettings::write(const QString& section, const QString& key, const QString& value)
{
    try {
        m_settings->writeString(section, key, value);
        return true;
    } catch (const platform::IniFileError& error) {
        m_dialogs.message(error.message());
        return false;
    }
}

void ImagingLinkSettings::saveJulie()
{
    // The check reads the value back from the file rather than the edit, so it tests what was
    // really stored. The window closes only when the file exists, and stays open for a correction
    // otherwise.
    if (!write(config::julie, config::program, m_julieProgramEdit->text()))
        return;
    if (isExistingFile(m_settings->readString(config::julie, config::program))) {
        m_dialogs.message(u"Pasta verificada.\rFaça alguns testes de ligação."_s);
        close();
    } else {
        m_dialogs.message(u"Pasta do executável inválida.\rVerifique por favor..."_s);
    }
}

void ImagingLinkSettings::saveCdr()
{
    // This is -1 when no edition is checked; that value is stored as "-1", and cdrProgramFile then
    // gives none, so the program check below fails.
    const int edition = cdrIndex();
    // The writes run in order (edition, program folder, images folder) and stop at the first
    // failure. Values written before the failure stay in the file.
    if (!write(config::cdr, config::edition, QString::number(edition))
        || !write(config::cdr, config::program, m_cdrProgramEdit->text())
        || !write(config::cdr, config::images, m_cdrImagesEdit->text()))
        return;

    // 0 means both checks passed, 1 a bad program and 2 a bad image folder. The image check runs
    // last, so when both fail the result is 2 and only the images message shows. For example,
    // edition 1 with folder F looks for F, the native separator, then "CDRDicom.exe".
    int result = 0;
    const auto program = cdrProgramFile(m_settings->readString(config::cdr, config::program), edition);
    if (!program || !isExistingFile(*program))
        result = 1;
    if (!isExistingFolder(m_settings->readString(config::cdr, config::images)))
        result = 2;

    switch (result) {
    case 0:
        m_dialogs.message(u"Pastas verificadas.\rFaça alguns testes de ligação."_s);
        close();
        break;
    case 1: m_dialogs.message(u"Pasta do Executável CDR inválida.\rVerifique por favor..."_s); break;
    default: m_dialogs.message(u"Pasta das Imagens do CDR inválida.\rVerifique por favor..."_s); break;
    }
}

} // namespace imaging
