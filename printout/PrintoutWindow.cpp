// The printout window "Ecrân de Impressão": the job of "Dados a imprimir", chart pictures, text files.
#include "printout/PrintoutWindow.h"

#include "chart/ChartWindows.h"
#include "data/DataModule.h"
#include "engine/EngineError.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "printing/Layout.h"
#include "printing/ReportOutput.h"
#include "printout/ChartCapture.h"
#include "printout/DatasetSource.h"
#include "printout/PrintoutReports.h"
#include "printout/TextExport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace printout {

// The window has a title bar only: CustomizeWindowHint with just WindowTitleHint drops the other
// default title-bar buttons, so it closes through its own buttons or Esc. Jobs go to m_output,
// which starts as the owned printer output and can be repointed by setOutput.
PrintoutWindow::PrintoutWindow(data::DataModule& data, chart::ChartWindows& charts, PrintoutHost host, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(data), m_charts(charts),
      m_host(std::move(host)), m_printer(std::make_unique<printing::PrinterOutput>(data.dialogs())),
      m_output(m_printer.get())
{
    // The unique_ptr deletes the printer output when the members are destroyed. That runs before
    // the QWidget base deletes its children, and deleting it removes it from the window's
    // children, so it is not deleted twice.
    m_printer->setParent(this);
    setObjectName(u"PrintoutWindow"_s);
    setWindowTitle(u"Ecrân de Impressão"_s);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x80, 0xFF)); // 0xFF8000 as blue, green, red
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* layout = new QGridLayout(this);
    itemsBox = new QGroupBox(u"Dados a imprimir"_s, this);
    itemsBox->setObjectName(u"itemsBox"_s);
    QPalette boxPalette = itemsBox->palette();
    boxPalette.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    boxPalette.setColor(QPalette::WindowText, Qt::black);
    itemsBox->setPalette(boxPalette);
    itemsBox->setAutoFillBackground(true);
    auto* radios = new QGridLayout(itemsBox);
    m_items = new QButtonGroup(this);
    // The captions and object names follow the Item enum's order. Each button's id in m_items is
    // its index, so checkedId() returns an Item value directly.
    const QStringList captions{u"Identificação"_s, u"Dentição"_s, u"Ident / Dent"_s, u"Plano Tratamento"_s,
                               u"Ident / Dent / P.T."_s};
    const QStringList names{u"identificationButton"_s, u"dentitionButton"_s, u"identificationDentitionButton"_s,
                            u"treatmentPlanButton"_s, u"identificationDentitionPlanButton"_s};
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], itemsBox);
        radio->setObjectName(names[i]);
        m_items->addButton(radio, i);
        itemButtons.append(radio);
        // For example, index 2 lands at row 0, column 1, and index 4 at row 0, column 2, so the
        // third column holds a single button.
        radios->addWidget(radio, i % 2, i / 2); // three columns, filled top to bottom
    }
    layout->addWidget(itemsBox, 0, 0, 1, 3);

    includeImagesBox = new QCheckBox(u"Incluir Imagens"_s, this);
    includeClinicalBox = new QCheckBox(u"Incluir Clínica"_s, this);
    printToFileBox = new QCheckBox(u"Imprimir para ficheiro"_s, this);
    includeImagesBox->setObjectName(u"includeImagesBox"_s);
    includeClinicalBox->setObjectName(u"includeClinicalBox"_s);
    printToFileBox->setObjectName(u"printToFileBox"_s);
    layout->addWidget(includeImagesBox, 1, 0);
    layout->addWidget(includeClinicalBox, 1, 1);
    layout->addWidget(printToFileBox, 1, 2);

    chartDayBox = new QCheckBox(u"Imagens da boca em:"_s, this);
    chartDayBox->setObjectName(u"chartDayBox"_s);
    // The date starts at the data module's today and stays disabled until chartDayBox is ticked,
    // through the toggled connection below.
    chartDayEdit = new QDateEdit(data.clock().today(), this);
    chartDayEdit->setObjectName(u"chartDayEdit"_s);
    chartDayEdit->setDisplayFormat(u"dd-MM-yyyy"_s);
    chartDayEdit->setCalendarPopup(true);
    chartDayEdit->setEnabled(false);
    const QString chartDayHint =
        u"Com «Incluir Imagens», as imagens mostram os odontogramas como estavam no fim desse dia: as marcações "
        u"registadas até lá, também as apagadas depois (as antigas sem data de registo "
        u"contam como feitas desde o início)."_s;
    chartDayBox->setToolTip(chartDayHint);
    chartDayEdit->setToolTip(chartDayHint);
    connect(chartDayBox, &QCheckBox::toggled, chartDayEdit, &QWidget::setEnabled);
    layout->addWidget(chartDayBox, 2, 0);
    layout->addWidget(chartDayEdit, 2, 1);

    // Every command button goes in row 3, at the given column, and shows its hint both as tooltip
    // and status tip.
    auto button = [this, layout](const QString& name, const QString& caption, const QString& hint,
                                 QStyle::StandardPixmap icon, int column) {
        auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setAutoDefault(false);
        layout->addWidget(b, 3, column);
        return b;
    };
    printButton = button(u"printButton"_s, u"&Imprimir"_s, u"Iniciar Impressão"_s, QStyle::SP_DialogOkButton, 0);
    previewButton =
        button(u"previewButton"_s, u"&Ver / Config."_s, u"Conf. Impressoras"_s, QStyle::SP_FileDialogContentsView, 1);
    cancelButton = button(u"cancelButton"_s, u"&Cancelar"_s, u"Cancelar Impressão"_s, QStyle::SP_DialogCancelButton, 2);

    // The starting state is "Ident / Dent" with the clinical part included.
    setItemIndex(IdentDent);
    includeClinicalBox->setChecked(true);
    // clicked fires only on user clicks, so setChecked on printToFileBox from code leaves
    // includeImagesBox alone.
    connect(printToFileBox, &QCheckBox::clicked, this, [this] { matchImagesToFile(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { showPreview(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    // The size is fixed at the layout's hint, widened to at least 470 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(470, 0)));
    restorePosition();
}

PrintoutWindow::~PrintoutWindow() = default;

void PrintoutWindow::restorePosition()
{
    // With no stored position the window stays where Qt put it. An engine error while reading the
    // position only shows its message.
    guard([this] {
        if (const auto position = m_dm.readWindowPosition(WindowId))
            move(position->left, position->top);
    });
}

void PrintoutWindow::enableCancelAndPreview()
{
    // print() disables these two buttons. Showing or activating the window enables them again,
    // which also lets Esc cancel again.
    cancelButton->setEnabled(true);
    previewButton->setEnabled(true);
}

bool PrintoutWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        enableCancelAndPreview();
    return QWidget::event(event);
}

void PrintoutWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc is "&Cancelar".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancelButton->isEnabled()) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrintoutWindow::closeEvent(QCloseEvent* event)
{
    // The close is always accepted, and the host's callback runs only when one was given.
    event->accept();
    if (m_host.closed)
        m_host.closed();
}

int PrintoutWindow::itemIndex() const
{
    // checkedId() is -1 when no button is checked, and reportNames(-1) then gives an empty list.
    return m_items->checkedId();
}

void PrintoutWindow::setItemIndex(int item)
{
    itemButtons.value(item)->setChecked(true);
}

void PrintoutWindow::setIncludeImages(bool include)
{
    includeImagesBox->setChecked(include);
}

void PrintoutWindow::setIncludeClinical(bool include)
{
    includeClinicalBox->setChecked(include);
}

void PrintoutWindow::setChartDay(const QDate& day)
{
    // A null day unticks the box but keeps the edit's last date. A valid day ticks the box and
    // shows that date.
    chartDayBox->setChecked(day.isValid());
    if (day.isValid())
        chartDayEdit->setDate(day);
}

QDate PrintoutWindow::chartDay() const
{
    // While the box is unticked the result is null, whatever date the edit holds.
    return chartDayBox->isChecked() ? chartDayEdit->date() : QDate();
}

void PrintoutWindow::matchImagesToFile()
{
    includeImagesBox->setChecked(printToFileBox->isChecked());
}

QStringList PrintoutWindow::reportNames(int item)
{
    // "Ident / Dent / P.T." puts the plan before the treatments. printJob lays the reports out in
    // exactly this order.
    switch (item) {
    case Identificacao: return {u"Ficha Clínica"_s};
    case Denticao: return {u"Tratamentos"_s};
    case IdentDent: return {u"Ficha Clínica"_s, u"Tratamentos"_s};
    case PlanoTratamento: return {u"Plano de Tratamento"_s};
    case IdentDentPT: return {u"Ficha Clínica"_s, u"Plano de Tratamento"_s, u"Tratamentos"_s};
    default: return {};
    }
}

printing::Document PrintoutWindow::printJob()
{
    engine::Table& clinic = m_dm.clinic;
    const bool hasClinic = clinic.isActive() && clinic.recordCount() > 0;
    // The clinic values come from the clinic table's first record. If the table is inactive or
    // empty, or lacks the field, the value is a null QVariant, so the clinic name is empty and
    // listPageSize uses its default page.
    auto clinicValue = [&](const QString& name) {
        const engine::Field* field = clinic.findField(name);
        return hasClinic && field ? clinic.valueAt(0, *field) : QVariant();
    };
    const PrintoutFrame frame{clinicValue(u"NOMEE"_s).toString(), m_dm.patients.fieldByName(u"NOME"_s).asString(),
                              m_dm.clock().today(), m_dm.patientAlerts.line()};
    const QSizeF listPage = listPageSize(clinicValue(u"LARGP"_s), clinicValue(u"ALTP"_s));

    // The sources must outlive layOut below, because the reports are built from them and laid out
    // only at the end.
    DatasetSource patients(m_dm.patients);
    DatasetSource treatments(m_dm.treatments);
    DatasetSource plans(m_dm.plans);
    QList<printing::Report> built;
    const QStringList names = reportNames(itemIndex());
    // Any name other than the first two falls to the plan report.
    for (const QString& name : names) {
        if (name == u"Ficha Clínica"_s)
            built.append(clinicalFileReport(frame, patients, includeClinicalBox->isChecked()));
        else if (name == u"Tratamentos"_s)
            built.append(treatmentsReport(frame, treatments, listPage));
        else
            built.append(planReport(frame, plans, listPage));
    }
    // The pointers are taken only after built stops growing. An append could move its elements and
    // leave earlier pointers dangling.
    QList<const printing::Report*> job;
    for (const printing::Report& r : built)
        job.append(&r);
    // The document name joins the report names, for example IdentDent gives "Ficha Clínica -
    // Tratamentos".
    return printing::layOut(names.join(u" - "_s), job);
}

printing::Document PrintoutWindow::picturesJob()
{
    // The chart day is passed only when ticked and strictly before today. Today's date or a later
    // one gives a null date, so the page carries no "as it was then" note. The pictures are read
    // from the working folder, where captureCharts saved them.
    const printing::Report pictures =
        chartPicturesReport(m_dm.patients.fieldByName(u"NOME"_s).asString(), QDir::currentPath(), m_dm.clock().today(),
                            chartDay().isValid() && chartDay() < m_dm.clock().today() ? chartDay() : QDate());
    return printing::layOut(pictures.name, {&pictures});
}

void PrintoutWindow::restricted(const std::function<void()>& steps)
{
    engine::Table& patients = m_dm.patients;
    const QVariant nf = patients.fieldByName(u"NF"_s).value();
    // NF is the current patient's number and the key of the temporary filter, for example NF 42
    // gives "NF = 42".
    if (nf.isNull()) { // no patient: nothing to restrict to
        steps();
        return;
    }
    const QString filter = patients.filter();
    const bool filtered = patients.isFiltered();
    // The filter string is changed only while filtering is off, then switched back on. The same
    // order is followed when restoring.
    patients.setFiltered(false);
    patients.setFilter(u"NF = "_s + nf.toString());
    patients.setFiltered(true);
    patients.first();
    auto lift = [&] {
        patients.setFiltered(false);
        patients.setFilter(filter);
        patients.setFiltered(filtered);
        patients.locate(u"NF"_s, nf); // the same patient stays current
    };
    // The previous filter, its on/off state and the current patient are restored on both the
    // normal and the exception path, and the exception is then rethrown.
    try {
        steps();
    } catch (...) {
        lift();
        throw;
    }
    lift();
}

bool PrintoutWindow::captureCharts()
{
    // The pictures are written to the working folder for the chosen chart day. The host is told
    // even when saving failed, and the error is shown before returning false.
    const std::optional<QString> error = captureChartPictures(m_charts, QDir::currentPath(), chartDay());
    if (m_host.chartsCaptured)
        m_host.chartsCaptured();
    if (error)
        m_dm.dialogs().message(*error);
    return !error;
}

void PrintoutWindow::print()
{
    cancelButton->setEnabled(false);
    previewButton->setEnabled(false);
    // Printing to file goes to exportTexts, which closes the window itself.
    if (printToFileBox->isChecked()) {
        exportTexts();
        return;
    }
    guard([this] {
        // Only the report job runs under the patient restriction. The pictures are captured and
        // printed after it is lifted. An engine error in the report job skips the pictures, and
        // the window closes in every case.
        restricted([this] { m_output->print(printJob()); });
        if (includeImagesBox->isChecked() && captureCharts())
            m_output->print(picturesJob());
    });
    close();
}

void PrintoutWindow::showPreview()
{
    // The window closes first, so the host's closed callback runs before the previews. Here the
    // pictures are captured inside the restriction.
    close();
    guard([this] {
        restricted([this] {
            m_output->preview(printJob());
            if (includeImagesBox->isChecked() && captureCharts())
                m_output->preview(picturesJob());
        });
    });
}

void PrintoutWindow::cancel()
{
    close();
}

void PrintoutWindow::exportTexts()
{
    // The working folder is remembered because captureCharts saves the pictures to the current
    // folder. Switching to the chosen file's folder puts them beside the text files, and the old
    // folder is restored afterwards, including on cancel.
    const QString remembered = QDir::currentPath();
    platform::FileDialogOptions options;
    options.title = u"Gravar como..."_s;
    options.fileName = u"Ficha Clínica.Txt"_s;
    options.filter = u"*.txt"_s;
    options.defaultExtension = u"txt"_s;
    options.initialDirectory = remembered;
    if (const std::optional<QString> chosen = m_dm.dialogs().saveFile(options)) {
        // Every file lands beside the chosen one.
        QDir::setCurrent(QFileInfo(*chosen).absolutePath());
        guard([&] {
            // If a text file fails, its message is shown and no pictures are captured.
            if (const auto error = exportPatientTexts(m_dm, *chosen)) {
                m_dm.dialogs().message(*error);
                return;
            }
            if (includeImagesBox->isChecked())
                captureCharts();
        });
    }
    QDir::setCurrent(remembered);
    close();
}

void PrintoutWindow::guard(const std::function<void()>& command)
{
    try {
        // engine::Abort ends the command silently, and an EngineError shows its message with
        // details. Other exceptions pass through to the caller.
        command();
    } catch (const engine::Abort&) {
    } catch (const engine::EngineError& error) {
        m_dm.dialogs().detailedMessage(error.message(), error.details());
    }
}

} // namespace printout
