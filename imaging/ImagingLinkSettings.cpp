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
    font.setPointSizeF(font.pointSizeF() * 1.2);
    widget->setFont(font);
    return widget;
}

QLabel* example(const QString& text, QWidget* parent)
{
    QLabel* widget = label(text, parent);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    widget->setPalette(palette);
    return widget;
}

QPushButton* saveButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogSaveButton), caption, parent);
    button->setMinimumWidth(100);
    return button;
}

// A caption followed on the same line by its grey example.
QHBoxLayout* captionWithExample(const QString& caption, const QString& exampleText, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(label(caption, parent));
    row->addWidget(example(exampleText, parent));
    row->addStretch();
    return row;
}

QHBoxLayout* buttonRow(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    return row;
}

} // namespace

ImagingLinkSettings::ImagingLinkSettings(platform::Dialogs& dialogs, IniFileOpener openIniFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dialogs(dialogs), m_openIniFile(std::move(openIniFile))
{
    setObjectName(u"ImagingLinkSettings"_s);
    setWindowTitle(u"Configuração de ligação a Raio X"_s);
    resize(460, 290);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->addTab(buildJuliePage(), u"RVG Julie"_s);
    PageControl1->addTab(buildCdrPage(), u"Schick CDR"_s);
    PageControl1->setCurrentIndex(PageCdr);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(BitBtn1, &QPushButton::clicked, this, &ImagingLinkSettings::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ImagingLinkSettings::BitBtn2Click);
}

ImagingLinkSettings::~ImagingLinkSettings() = default;

QWidget* ImagingLinkSettings::buildJuliePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(u"RVG Julie"_s, page));
    layout->addSpacing(12);
    layout->addWidget(label(u"Ficheiro executável:"_s, page));
    Edit3 = new QLineEdit(page);
    Edit3->setObjectName(u"Edit3"_s);
    layout->addWidget(Edit3);
    layout->addWidget(example(u"Exemplo: c:\\programas\\julie\\mj.exe"_s, page));
    layout->addStretch();
    BitBtn1 = saveButton(u"&Gravar"_s, page);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    layout->addLayout(buttonRow(BitBtn1));
    return page;
}

QWidget* ImagingLinkSettings::buildCdrPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(u"Schick CDR"_s, page));

    cdr = new QGroupBox(page);
    cdr->setObjectName(u"cdr"_s);
    QPalette red = cdr->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::ButtonText, Qt::red);
    auto* columns = new QGridLayout(cdr);
    m_cdrButtons = new QButtonGroup(this);
    const QStringList editions{u"CDR"_s, u"CDR DICOM"_s};
    for (int index = 0; index < editions.size(); ++index) {
        auto* button = new QRadioButton(editions[index], cdr);
        button->setPalette(red);
        m_cdrButtons->addButton(button, index);
        columns->addWidget(button, 0, index);
    }
    layout->addWidget(cdr);

    layout->addLayout(captionWithExample(u"Pasta do executável do CDR"_s, u" -> exemplo: c:\\programas\\cdr\\obj"_s, page));
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(u"Edit1"_s);
    layout->addWidget(Edit1);
    layout->addLayout(captionWithExample(u"Pasta das imagens do CDR"_s, u" -> exemplo: c:\\programas\\cdr\\xrays"_s, page));
    Edit2 = new QLineEdit(page);
    Edit2->setObjectName(u"Edit2"_s);
    layout->addWidget(Edit2);
    layout->addStretch();
    BitBtn2 = saveButton(u"G&ravar"_s, page);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    layout->addLayout(buttonRow(BitBtn2));
    return page;
}

ImagingLinkSettings* ImagingLinkSettings::open(platform::Dialogs& dialogs, IniFileOpener openIniFile, QWidget* parent)
{
    auto window = std::make_unique<ImagingLinkSettings>(dialogs, std::move(openIniFile), parent);
    if (!window->FormCreate())
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window.release();
}

bool ImagingLinkSettings::FormCreate()
{
    m_settings = m_openIniFile();
    int edition = 0;
    try {
        edition = editionFromText(m_settings->readString(config::cdr, config::edition, u"0"_s));
    } catch (const NumberError& error) {
        m_dialogs.message(error.message());
        return false;
    }
    Edit3->setText(m_settings->readString(config::julie, config::program));
    Edit1->setText(m_settings->readString(config::cdr, config::program));
    Edit2->setText(m_settings->readString(config::cdr, config::images));
    // Beyond the last edition the last one shows; below the first, none.
    setCdrIndex(std::min(edition, 1));
    return true;
}

int ImagingLinkSettings::cdrIndex() const
{
    return m_cdrButtons->checkedId();
}

void ImagingLinkSettings::setCdrIndex(int index)
{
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

void ImagingLinkSettings::BitBtn1Click()
{
    if (!write(config::julie, config::program, Edit3->text()))
        return;
    if (isExistingFile(m_settings->readString(config::julie, config::program))) {
        m_dialogs.message(u"Pasta verificada.\rFaça alguns testes de ligação."_s);
        close();
    } else {
        m_dialogs.message(u"Pasta do executável inválida.\rVerifique por favor..."_s);
    }
}

void ImagingLinkSettings::BitBtn2Click()
{
    const int edition = cdrIndex();
    if (!write(config::cdr, config::edition, QString::number(edition)) || !write(config::cdr, config::program, Edit1->text())
        || !write(config::cdr, config::images, Edit2->text()))
        return;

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
