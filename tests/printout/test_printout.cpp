// Tests of the printout window: the jobs of each choice rendered to PDF and read back, the clinical
// file options, the list pages and their size, the text export against golden files, the chart
// pictures, and the toggle of the main window.
#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "chart/ChartTimeline.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "printing/Layout.h"
#include "printing/ReportOutput.h"
#include "printout/ChartCapture.h"
#include "printout/LegendPicture.h"
#include "printout/PrintoutReports.h"
#include "printout/PrintoutWindow.h"
#include "printout/TextExport.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PdfProbe.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImageReader>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using printout::PrintoutWindow;
using Kind = platform::DialogCall::Kind;

namespace {

// The radio buttons of "Dados a imprimir", by item.
const QStringList itemButtons{u"identificationButton"_s, u"dentitionButton"_s, u"identificationDentitionButton"_s,
                              u"treatmentPlanButton"_s, u"identificationDentitionPlanButton"_s};

// Every timestamp is at 10:00, so only the date part varies between records.
QDateTime at(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(10, 0));
}

// One patient's values by field name, as the clinical file reads them.
struct OnePatient : printing::RecordSource {
    // Values by field name; a missing field reads as an invalid QVariant.
    QVariantMap values;
    // Always one record; the row index is ignored by value().
    int count() override { return 1; }
    QVariant value(int, const QString& field) override { return values.value(field); }
};

// Where a printed text's ink may go: its first line's left and top, its widest line, all its lines.
QRectF inkOf(const printing::PlacedItem& item)
{
    // Width is the widest line measured in the item's font rather than the item's rect, so a rect
    // wider than its text does not count as an overlap, while text running past its rect does.
    double width = 0;
    for (const QString& line : item.lines)
        width = std::max(width, printing::textWidth(line, item.font));
    // Height is the number of lines times the line height, e.g. three lines of 4 mm give a 12 mm
    // box from the item's top.
    return {item.rect.left(), item.rect.top(), width, item.lines.size() * item.lineHeight};
}

// Goes back to the folder a test started in, whatever the test did.
struct KeepFolder {
    // The folder is captured when the object is built, and the destructor sets it back.
    QString folder = QDir::currentPath();
    ~KeepFolder() { QDir::setCurrent(folder); }
};

// Members are built top to bottom and destroyed in reverse: pdfs is declared before output, which
// is built from its path, and the window, charts and data module go before the database. keep is
// declared last, so it is destroyed first and restores the folder before the rest are torn down.
struct Fixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    // The fixed clock gives the "12/12/2026" printed on each job's pages.
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    platform::RecordingSound sound;
    QTemporaryDir pdfs;
    printing::PdfFolderOutput output{pdfs.path()};
    std::unique_ptr<data::DataModule> dm;
    std::unique_ptr<chart::ChartWindows> charts;
    std::unique_ptr<PrintoutWindow> window;
    int closedCalls = 0;
    int capturedCalls = 0;
    int doctor = 0;
    KeepFolder keep;

    // The doctor is created first so that addFullPatient can point MEDICO and the treatments'
    // medico at it.
    Fixture() { doctor = db.addDoctor(u"Dr. Rui Alves"_s); }

    // Builds the data module, the charts and the window in dependency order; every test fills the
    // database before calling this.
    void start(int currentNf = 0)
    {
        dm = std::make_unique<data::DataModule>(dialogs, clock);
        charts = std::make_unique<chart::ChartWindows>(*dm, sound);
        printout::PrintoutHost host;
        // The callbacks capture the fixture, which outlives the window it owns; they count the
        // closes and chart captures that the tests check.
        host.closed = [this] { ++closedCalls; };
        host.chartsCaptured = [this] { ++capturedCalls; };
        window = std::make_unique<PrintoutWindow>(*dm, *charts, host);
        // Jobs go to the PDF folder instead of a printer, so the tests read back the files and
        // their page sizes.
        window->setOutput(output);
        // 0 leaves the current patient as opened. A QVERIFY failure here only returns from start,
        // so the window is then never shown.
        if (currentNf)
            QVERIFY(dm->patients.locate(u"NF"_s, currentNf));
        window->show();
    }
    // The item's enum value indexes itemButtons, so that list must stay in the same order as the
    // window's items.
    void choose(int item) { click(itemButtons[item]); }
    void click(const QString& button)
    {
        QTest::mouseClick(widget<QAbstractButton>(window.get(), button), Qt::LeftButton);
    }
    // at() asserts that the index is in range, so asking for a job that was never made stops the
    // test.
    const printing::PdfFolderOutput::Job& job(int i) const { return output.jobs().at(i); }
    QString text(int i) const { return pdfText(job(i).path); }
};

// A patient with every kind of value, two doctors' treatments on several charts, and a plan.
int addFullPatient(Fixture& f)
{
    // The quotes in the name and in OUTROS exercise quoting in the text export; OUTROS also holds
    // a \r\n that must print as two lines of observations; R15 holds "B", which the clinical file
    // shows after "Hepatite".
    const int nf =
        f.db.addPatient(u"JOSÉ \"ZÉ\" CONCEIÇÃO"_s, {{u"MORADA"_s, u"Rua da Fé, 7"_s},
                                                     {u"TELEF"_s, u"213456789"_s},
                                                     {u"ESTADO"_s, u"Casado"_s},
                                                     {u"BENIF"_s, u"ADSE"_s},
                                                     {u"BENIFIC"_s, u"123456"_s},
                                                     {u"DNASC"_s, at(1970, 5, 17)},
                                                     {u"IDADE"_s, 56},
                                                     {u"NATUR"_s, u"Évora"_s},
                                                     {u"PROF"_s, u"Padeiro"_s},
                                                     {u"D1CONS"_s, at(2020, 1, 2)},
                                                     {u"RECOMEND"_s, u"Maria"_s},
                                                     {u"TRMED"_s, u"True"_s},
                                                     {u"MEDIC"_s, u"Varfine"_s},
                                                     {u"NOMEMU"_s, u"Dr. Sá"_s},
                                                     {u"OPERADO"_s, u"True"_s},
                                                     {u"OPERADOQ"_s, u"apêndice"_s},
                                                     {u"PA"_s, u"12/8"_s},
                                                     {u"COSPE"_s, u"False"_s},
                                                     {u"MEDO"_s, u"True"_s},
                                                     {u"ULTVD"_s, u"2019"_s},
                                                     {u"ULTVDM"_s, u"Dr. Luz"_s},
                                                     {u"R1"_s, u"True"_s},
                                                     {u"R2"_s, u"False"_s},
                                                     {u"R15"_s, u"B"_s},
                                                     {u"R16"_s, u"False"_s},
                                                     {u"R18"_s, u"True"_s},
                                                     {u"OUTROS"_s, u"Alérgico ao látex.\r\nTem \"medo\", muito."_s},
                                                     {u"RXPN"_s, u"RX-4"_s},
                                                     {u"MN"_s, u"M-2"_s},
                                                     {u"PROTESE"_s, u"Acrílica"_s},
                                                     {u"APARELHOS"_s, u"Fixo"_s},
                                                     {u"PERUTENTE"_s, 80},
                                                     {u"CENTROS"_s, u"Sé Nova"_s},
                                                     {u"NCENTROS"_s, u"987654321"_s},
                                                     {u"MEDICO"_s, f.doctor}});
    // Fee 1234.5 prints as "€ 1 234,50"; CX 40 and CY 250 place the restoration on the top-view
    // picture, where the picture test finds a black pixel at (40, 250).
    f.db.addTreatment(
        nf, u"36"_s, u"RESTAURAÇÃO - CLASSE II"_s, at(2026, 3, 4), 0,
        {{u"CF"_s, 1}, {u"honor"_s, 1234.5}, {u"medico"_s, f.doctor}, {u"CX"_s, 40}, {u"CY"_s, 250}, {u"CR"_s, 5}});
    // A zero fee and no doctor give the row "05-03-2026 11 ------": the fee is blank and the
    // doctor is replaced by dashes.
    f.db.addTreatment(nf, u"11"_s, u"EXTRACÇÃO"_s, at(2026, 3, 5), 65280, {{u"CF"_s, 2}, {u"honor"_s, 0.0}});
    f.db.addTreatment(nf, u"21"_s, u"CARIADO"_s, at(2026, 3, 6), 255, {{u"CF"_s, 6}, {u"honor"_s, 35.0}});
    // No tooth, and a text with a comma and quotes, so the row goes date then doctor and the
    // export must quote the text.
    f.db.addTreatment(nf, QString(), u"DESTARTARIZAÇÃO SUPERIOR, com \"ultra-sons\""_s, at(2026, 3, 7), 2,
                      {{u"CF"_s, 0}, {u"honor"_s, 40.0}, {u"medico"_s, f.doctor}});
    // NCE 3 prints as the plan row's consultation count; the second plan has no doctor and prints
    // "------".
    f.db.addPlan(nf, u"Coroa"_s, u"Coroa cerâmica no 36"_s, {{u"NCE"_s, 3}, {u"medico"_s, f.doctor}});
    f.db.addPlan(nf, u"Limpeza"_s, u"Semestral"_s, {{u"NCE"_s, 1}});
    return nf;
}

// Gives an empty array when the file cannot be opened; a missing golden file then fails the
// not-empty check instead of matching an empty output.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PrintoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    void controlsAndTheirStates()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        f.start();
        PrintoutWindow& w = *f.window;
        QCOMPARE(w.windowTitle(), u"Ecrân de Impressão"_s);
        QCOMPARE(widget<QGroupBox>(&w, u"itemsBox"_s)->title(), u"Dados a imprimir"_s);
        QStringList items;
        for (const QString& name : itemButtons)
            items.append(widget<QRadioButton>(&w, name)->text());
        QCOMPARE(items, (QStringList{u"Identificação"_s, u"Dentição"_s, u"Ident / Dent"_s, u"Plano Tratamento"_s,
                                     u"Ident / Dent / P.T."_s}));
        // "Ident / Dent" is the choice ticked when the window opens.
        QVERIFY(widget<QRadioButton>(&w, itemButtons[PrintoutWindow::IdentDent])->isChecked());
        auto box = [&w](const QString& name) { return widget<QCheckBox>(&w, name); };
        auto button = [&w](const QString& name) { return widget<QPushButton>(&w, name); };
        QVERIFY(!box(u"includeImagesBox"_s)->isChecked());
        QVERIFY(box(u"includeClinicalBox"_s)->isChecked());
        QVERIFY(!box(u"printToFileBox"_s)->isChecked());
        QCOMPARE(button(u"printButton"_s)->text(), u"&Imprimir"_s);
        QCOMPARE(button(u"printButton"_s)->toolTip(), u"Iniciar Impressão"_s);
        QCOMPARE(button(u"previewButton"_s)->text(), u"&Ver / Config."_s);
        QCOMPARE(button(u"previewButton"_s)->toolTip(), u"Conf. Impressoras"_s);
        QCOMPARE(button(u"cancelButton"_s)->toolTip(), u"Cancelar Impressão"_s);
        // The window neither stays on top nor offers a close button; Esc and Cancel are the ways
        // out.
        QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint)); // the main window can come over it
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));

        // "Imprimir para ficheiro" carries "Incluir Imagens" with it, which may then be changed alone.
        f.click(u"printToFileBox"_s);
        QVERIFY(box(u"includeImagesBox"_s)->isChecked());
        f.click(u"includeImagesBox"_s);
        QVERIFY(!box(u"includeImagesBox"_s)->isChecked());
        f.click(u"printToFileBox"_s);
        f.click(u"printToFileBox"_s);
        QVERIFY(box(u"includeImagesBox"_s)->isChecked());
        f.click(u"printToFileBox"_s);
        QVERIFY(!box(u"includeImagesBox"_s)->isChecked());

        // Esc is "&Cancelar": the window closes and the main window is told.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(f.closedCalls, 1);
        QVERIFY(f.output.jobs().isEmpty());
    }

    void takesItsStoredPlace()
    {
        Fixture f;
        // The posicao.DB row for form 7 places the window: l becomes x and t becomes y, giving
        // (77, 123), while h and w are not applied.
        f.db.insert(u"posicao.DB"_s, {{u"form"_s, 7}, {u"t"_s, 123}, {u"l"_s, 77}, {u"h"_s, 900}, {u"w"_s, 900}});
        f.start();
        QCOMPARE(f.window->pos(), QPoint(77, 123));
        QVERIFY(f.window->height() < 900); // the position, not the size
    }

    void jobsOfEachChoiceInTheirOrder_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<QSizeF>>("pages");
        // With EMPRESA holding no LARGP or ALTP, the list reports use 210×150 pages; the clinical
        // file is A4.
        const QSizeF a4(210, 297), list(210, 150);
        QTest::newRow("Identificação") << int(PrintoutWindow::Identificacao) << QStringList{u"Ficha Clínica"_s}
                                       << QList<QSizeF>{a4};
        QTest::newRow("Dentição") << int(PrintoutWindow::Denticao) << QStringList{u"Tratamentos"_s}
                                  << QList<QSizeF>{list};
        QTest::newRow("Ident / Dent") << int(PrintoutWindow::IdentDent)
                                      << QStringList{u"Ficha Clínica"_s, u"Tratamentos"_s} << QList<QSizeF>{a4, list};
        QTest::newRow("Plano Tratamento")
            << int(PrintoutWindow::PlanoTratamento) << QStringList{u"Plano de Tratamento"_s} << QList<QSizeF>{list};
        // In this choice the plan comes before the treatments, unlike the order of the choice's
        // name.
        QTest::newRow("Ident / Dent / P.T.")
            << int(PrintoutWindow::IdentDentPT)
            << QStringList{u"Ficha Clínica"_s, u"Plano de Tratamento"_s, u"Tratamentos"_s}
            << QList<QSizeF>{a4, list, list};
    }
    void jobsOfEachChoiceInTheirOrder()
    {
        QFETCH(int, item);
        QFETCH(QStringList, titles);
        QFETCH(QList<QSizeF>, pages);
        // Each button gets a fresh fixture, so its job is always job 0.
        for (const QString& button : {u"printButton"_s, u"previewButton"_s}) {
            Fixture f;
            f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"Clínica Dentária da Sé"_s}});
            const int nf = addFullPatient(f);
            f.start(nf);
            f.choose(item);
            f.click(button);
            QVERIFY(!f.window->isVisible());
            QCOMPARE(f.output.jobs().size(), 1); // one job for the whole choice
            QCOMPARE(f.job(0).previewed, button == u"previewButton"_s);
            QCOMPARE(pdfPageSizes(f.job(0).path), pages);
            // Each report's title, in the order of the choice, each on its own page.
            const QStringList pageTexts = f.text(0).split(u'\f', Qt::SkipEmptyParts);
            QCOMPARE(pageTexts.size(), titles.size());
            for (int i = 0; i < titles.size(); ++i) {
                QVERIFY2(pageTexts[i].contains(titles[i]), qPrintable(pageTexts[i]));
                QVERIFY(pageTexts[i].contains(u"Clínica Dentária da Sé"_s));
                QVERIFY(pageTexts[i].contains(u"JOSÉ \"ZÉ\" CONCEIÇÃO"_s));
                QVERIFY(pageTexts[i].contains(u"Pág. 1"_s));
                QVERIFY(pageTexts[i].contains(u"12/12/2026"_s));
            }
        }
    }

    void clinicalFileWithAndWithoutHistory()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        f.start(nf);
        f.choose(PrintoutWindow::Identificacao);
        f.click(u"previewButton"_s);
        const QString full = f.text(0);
        auto has = [](const QString& text, const QString& pattern) {
            return QRegularExpression(pattern).match(text).hasMatch();
        };
        // \s+ between label and value tolerates however the PDF extraction spaces the columns.
        QVERIFY2(has(full, uR"(Ficha Nº\.\s+%1)"_s.arg(nf)), qPrintable(full));
        QVERIFY(has(full, uR"(Morada\s+Rua da Fé, 7)"_s));
        QVERIFY(has(full, uR"(Médico\s+Dr\. Rui Alves)"_s));
        QVERIFY(has(full, uR"(Dt\. Nasc\.\s+17/05/1970)"_s));
        QVERIFY(has(full, uR"(Percent\.\s+80)"_s));
        QVERIFY(has(full, uR"(Tratameto Médico\s+Sim)"_s));
        QVERIFY(has(full, uR"(Anestesia Geral \?\s+Sim)"_s));
        QVERIFY(has(full, uR"(Operado a\s+apêndice)"_s));
        QVERIFY(has(full, uR"(Cospe Sangue \?\s+Não)"_s));
        QVERIFY(has(full, uR"(Medo de Zuvazezo \?\s+Sim)"_s));
        QVERIFY(has(full, uR"(Anticoagulantes\s+Sim)"_s));
        QVERIFY(has(full, uR"(Toxicodependente\s+Sim)"_s));
        QVERIFY(has(full, uR"(Hepatite\s+B)"_s));
        // The Penicilina value neither says "Sim" nor leaks the raw "False": a False answer there
        // prints blank.
        QVERIFY(!has(full, uR"(Penicilina\s+(Sim|False))"_s)); // "False" prints a blank
        QVERIFY(full.contains(u"Observações"_s));
        QVERIFY(full.contains(u"Alérgico ao látex."_s));
        QVERIFY(full.contains(u"Tem \"medo\", muito."_s));

        // The window hides after each job, so it is shown again before the second run; unticking
        // the clinical box makes job 1 keep the identification data and observations but drop
        // every history label.
        f.window->show();
        f.click(u"includeClinicalBox"_s);
        f.click(u"previewButton"_s);
        const QString identification = f.text(1);
        QVERIFY(identification.contains(u"Padeiro"_s));
        QVERIFY(identification.contains(u"Alérgico ao látex."_s));
        for (const QString& history :
             {u"Tratameto Médico"_s, u"Anestesia Geral"_s, u"Anticoagulantes"_s, u"Hepatite"_s})
            QVERIFY2(!identification.contains(history), qPrintable(history));
    }

    // The medical alerts head the medical history; a patient without any prints none.
    void clinicalFileShowsTheMedicalAlerts()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        const int healthy = f.db.addPatient(u"ANA"_s, {{u"R4"_s, u"True"_s}});
        f.start(nf);
        f.choose(PrintoutWindow::Identificacao);
        f.click(u"previewButton"_s);
        // simplified() joins the lines that extraction breaks the alert into, so the whole
        // sentence can be matched at once.
        const QString text = f.text(0).simplified();
        QVERIFY2(text.contains(u"ALERTA MÉDICO: Anticoagulantes · Hepatite B · Toxicodependência · Sob tratamento "
                               u"médico · Medicamentos: Varfine"_s),
                 qPrintable(text));
        // The alert is placed before the first history label.
        QVERIFY(text.indexOf(u"ALERTA MÉDICO"_s) < text.indexOf(u"Tratameto Médico"_s));

        // Switching the current patient while the window stays open; the next preview becomes job
        // 1.
        QVERIFY(f.dm->patients.locate(u"NF"_s, healthy));
        f.window->show();
        f.click(u"previewButton"_s);
        QVERIFY(f.text(1).contains(u"Tratameto Médico"_s));
        QVERIFY(!f.text(1).contains(u"ALERTA"_s));
    }

    void untickedAnswersPrintNo()
    {
        Fixture f;
        // Only two answers are set; the history questions the record lacks print "Não", as an
        // unticked answer does.
        const int nf = f.db.addPatient(u"ANA"_s, {{u"OPERADO"_s, u"False"_s}, {u"COSPE"_s, u"True"_s}});
        f.start(nf);
        f.choose(PrintoutWindow::Identificacao);
        f.click(u"previewButton"_s);
        const QString text = f.text(0);
        for (const QString& pattern : {uR"(Tratameto Médico\s+Não)"_s, uR"(Anestesia Geral \?\s+Não)"_s,
                                       uR"(Cospe Sangue \?\s+Sim)"_s, uR"(Medo de Zuvazezo \?\s+Não)"_s})
            QVERIFY2(QRegularExpression(pattern).match(text).hasMatch(), qPrintable(pattern));
    }

    void treatmentAndPlanRows()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        f.start(nf);
        f.choose(PrintoutWindow::IdentDentPT);
        f.click(u"previewButton"_s);
        // With IdentDentPT the pages are clinical file, plan, then treatments.
        const QStringList pages = f.text(0).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        const QString plan = pages[1];
        const QString treatments = pages[2];
        for (const QString& head : {u"Data"_s, u"Dente"_s, u"Médico / Tratamento"_s, u"Honorários"_s})
            QVERIFY(treatments.contains(head));
        // Returns the first line whose trimmed text starts with the given text, with its spacing
        // collapsed, or an empty string when none does.
        auto line = [](const QString& text, const QString& start) {
            for (const QString& l : text.split(u'\n'))
                if (l.trimmed().startsWith(start))
                    return l.simplified();
            return QString();
        };
        // A full row: date in the dd-mm-yyyy mask, tooth, doctor and the fee grouped by the
        // locale's separator.
        QCOMPARE(line(treatments, u"04-03-2026"_s),
                 u"04-03-2026 36 Dr. Rui Alves € 1 234,50"_s);                  // grouped by the locale's separator
        QCOMPARE(line(treatments, u"05-03-2026"_s), u"05-03-2026 11 ------"_s); // no doctor, fee 0 blank
        QCOMPARE(line(treatments, u"06-03-2026"_s), u"06-03-2026 21 ------ € 35,00"_s);
        // This treatment has no tooth, so the doctor follows the date directly.
        QCOMPARE(line(treatments, u"07-03-2026"_s), u"07-03-2026 Dr. Rui Alves € 40,00"_s);
        // The treatment text on the line under the doctor.
        const QStringList lines = treatments.split(u'\n');
        // The treatment's own text is on the line after its date row.
        const qsizetype first = lines.indexOf(QRegularExpression(u".*04-03-2026.*"_s));
        QCOMPARE(lines.value(first + 1).simplified(), u"RESTAURAÇÃO - CLASSE II"_s);

        for (const QString& head : {u"Acção"_s, u"Médico / Descrição"_s, u"Nº. Consultas"_s})
            QVERIFY(plan.contains(head));
        QCOMPARE(line(plan, u"Coroa"_s), u"Coroa Dr. Rui Alves 3"_s);
        QCOMPARE(line(plan, u"Limpeza"_s), u"Limpeza ------ 1"_s);
        QVERIFY(plan.contains(u"Coroa cerâmica no 36"_s));
    }

    void listPagesTakeTheClinicSize()
    {
        Fixture f;
        // LARGP and ALTP set the list page to 180×120 mm; with 30 treatments the list needs more
        // than one page.
        f.db.insert(u"EMPRESA"_s, {{u"NOMEE"_s, u"Sé"_s}, {u"LARGP"_s, 180}, {u"ALTP"_s, 120}});
        const int nf = f.db.addPatient(u"ANA"_s);
        for (int i = 0; i < 30; ++i)
            f.db.addTreatment(nf, u"%1"_s.arg(11 + i % 8), u"TRATAMENTO %1"_s.arg(i + 1), at(2026, 1, 1 + i));
        f.start(nf);
        f.choose(PrintoutWindow::Denticao);
        f.click(u"printButton"_s);
        const QList<QSizeF> sizes = pdfPageSizes(f.job(0).path);
        QVERIFY(sizes.size() > 1);
        for (const QSizeF& size : sizes)
            QCOMPARE(size, QSizeF(180, 120));
        const QString text = f.text(0);
        for (int i = 1; i <= 30; ++i)
            QVERIFY2(text.contains(u"TRATAMENTO %1\n"_s.arg(i)) || text.contains(u"TRATAMENTO %1 "_s.arg(i)),
                     qPrintable(QString::number(i)));
        QVERIFY(text.contains(u"Pág. 2"_s));
    }

    void emptyListsAndTheRestrictionLifted()
    {
        Fixture f;
        f.db.addPatient(u"ANA"_s);
        const int bia = f.db.addPatient(u"BIA"_s);
        f.db.addPatient(u"CARLA"_s);
        f.start(bia);
        // No treatments: no page of "Tratamentos"; the plan prints its frame.
        f.choose(PrintoutWindow::Denticao);
        f.click(u"previewButton"_s);
        // A choice that prints nothing still records a job, with zero pages.
        QCOMPARE(f.job(0).pages, 0);
        f.window->show();
        f.choose(PrintoutWindow::PlanoTratamento);
        f.click(u"previewButton"_s);
        // The plan prints its frame and column heads even with no plan rows.
        QCOMPARE(f.job(1).pages, 1);
        QVERIFY(f.text(1).contains(u"Plano de Tratamento"_s));
        QVERIFY(f.text(1).contains(u"Nº. Consultas"_s));
        // While the job was made only BIA was in the patient table; afterwards all are, BIA current.
        QCOMPARE(f.dm->patients.recordCount(), 3);
        QVERIFY(!f.dm->patients.isFiltered());
        QCOMPARE(f.dm->patients.fieldByName(u"NF"_s).asInteger(), bia);
    }

    void noPatientNoPages()
    {
        Fixture f;
        f.start();
        f.choose(PrintoutWindow::IdentDentPT);
        f.click(u"previewButton"_s);
        QCOMPARE(f.output.jobs().size(), 1);
        // With no patient the plan's frame is the only page, and no message is shown.
        QCOMPARE(f.job(0).pages, 1); // only the plan's frame
        QCOMPARE(f.dialogs.texts(Kind::Message), QStringList());
    }

    void chartPicturesAfterTheJob()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        QTemporaryDir folder;
        // The pictures are written to the current folder, so it is pointed at a temporary one; the
        // fixture's KeepFolder sets it back.
        QDir::setCurrent(folder.path());
        f.start(nf);
        f.choose(PrintoutWindow::Identificacao);
        f.click(u"includeImagesBox"_s);
        f.click(u"printButton"_s);
        // Including images adds a second job, "Odontogramas", after the report job, and tells the
        // host once that the charts were captured.
        QCOMPARE(f.capturedCalls, 1);
        QCOMPARE(f.output.jobs().size(), 2);
        QCOMPARE(f.job(1).name, u"Odontogramas"_s);
        QCOMPARE(pdfPageSizes(f.job(1).path), (QList<QSizeF>{{210, 297}}));
        const QString text = f.text(1);
        QVERIFY(text.contains(u"Paciente: JOSÉ \"ZÉ\" CONCEIÇÃO"_s));
        for (const QString& caption :
             {u"Topo"_s, u"Lateral"_s, u"1ª Consulta"_s, u"3D"_s, u"Dentição de Leite"_s, u"1ª Consulta (Leite)"_s})
            QVERIFY2(text.contains(caption), qPrintable(caption));

        const QList<QPair<QString, QSize>> files{{u"Odontograma Topo.bmp"_s, {180, 297}},
                                                 {u"Odontograma Lateral.bmp"_s, {400, 200}},
                                                 {u"Odontograma 3D.bmp"_s, {201, 385}},
                                                 {u"Odontograma Primeira Consulta.bmp"_s, {400, 200}},
                                                 {u"Odontograma Denticao Leite.bmp"_s, {384, 179}},
                                                 {u"Odontograma Primeira Consulta de Leite.bmp"_s, {384, 179}}};
        // Each picture is a BMP of its own fixed pixel size.
        for (const auto& [name, size] : files) {
            QImageReader reader(folder.filePath(name));
            QCOMPARE(reader.format(), QByteArray("bmp"));
            QCOMPARE(reader.size(), size);
        }
        // The restoration drawn on the top view at (40, 250) in black; the milk-teeth margin white.
        const QImage top(folder.filePath(u"Odontograma Topo.bmp"_s));
        QCOMPARE(top.pixelColor(40, 250), QColor(Qt::black));
        const QImage milk(folder.filePath(u"Odontograma Denticao Leite.bmp"_s));
        // (383, 178) is the bottom-right pixel of the 384×179 milk-teeth picture.
        QCOMPARE(milk.pixelColor(383, 178), QColor(Qt::white));
        QCOMPARE(milk.pixelColor(370, 10), QColor(Qt::white));
        QVERIFY(milk.pixelColor(5, 5) != QColor(Qt::white)); // the window's colour
        QCOMPARE(printout::legendPicture().size(), QSize(661, 77));
    }

    // With "Imagens da boca em:" ticked the pictures show the chart at the end of that day: the restoration
    // recorded on the 4th is not on the 3rd; the rows without a recording moment are. The charts are
    // back at their own day afterwards.
    void chartPicturesAsOfADay()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        // Dates the restoration (the row with CX 40) on 4 March, so a chart day of 3 March comes
        // before it.
        f.db.connection().execute(u"update BDTR set DATAI = :d where CX = 40"_s, {at(2026, 3, 4)});
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        f.start(nf);
        // The day field stays disabled until its box is ticked.
        QVERIFY(!widget<QDateEdit>(f.window.get(), u"chartDayEdit"_s)->isEnabled());
        f.click(u"chartDayBox"_s);
        auto* dayEdit = widget<QDateEdit>(f.window.get(), u"chartDayEdit"_s);
        QVERIFY(dayEdit->isEnabled());
        dayEdit->setDate(QDate(2026, 3, 3));
        f.choose(PrintoutWindow::Identificacao);
        f.click(u"includeImagesBox"_s);
        f.click(u"printButton"_s);
        QCOMPARE(f.output.jobs().size(), 2);
        QVERIFY(f.text(1).contains(u"A boca em 03-03-2026"_s));
        const QImage top(folder.filePath(u"Odontograma Topo.bmp"_s));
        // On 3 March the restoration is not drawn yet, so the pixel at (40, 250) is not black.
        QVERIFY(top.pixelColor(40, 250) != QColor(Qt::black));
        // After capturing, the chart timeline is no longer in the past.
        QVERIFY(!f.charts->timeline().isPast());

        // With no chart day the pictures show today's chart again. This print adds jobs 2 and 3,
        // so job 3 is the new pictures job.
        f.window->setChartDay({});
        f.window->show();
        f.click(u"printButton"_s);
        QVERIFY(!f.text(3).contains(u"A boca em"_s));
        QCOMPARE(QImage(folder.filePath(u"Odontograma Topo.bmp"_s)).pixelColor(40, 250), QColor(Qt::black));
    }

    // The text files of the fixture patient, byte for byte.
    void textExportMatchesGoldenFiles()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        QTemporaryDir start, chosen;
        QDir::setCurrent(start.path());
        f.start(nf);
        f.click(u"printToFileBox"_s);
        // Images were ticked along with print-to-file; this click unticks them.
        f.click(u"includeImagesBox"_s); // no pictures this time
        f.dialogs.answerFile(chosen.filePath(u"Ficha Clínica.Txt"_s));
        f.click(u"printButton"_s);
        QVERIFY2(f.dialogs.allAnswersUsed(), qPrintable(f.dialogs.problems()));
        const platform::FileDialogOptions& asked = f.dialogs.calls.value(0).options;
        QCOMPARE(asked.title, u"Gravar como..."_s);
        QCOMPARE(asked.fileName, u"Ficha Clínica.Txt"_s);
        QCOMPARE(asked.filter, u"*.txt"_s);
        QCOMPARE(asked.defaultExtension, u"txt"_s);
        // The save dialog opens in the current folder, and the current folder is the same after
        // the export.
        QCOMPARE(asked.initialDirectory, QDir::currentPath());
        QCOMPARE(QDir::currentPath(), QDir(start.path()).canonicalPath());
        QVERIFY(!f.window->isVisible());
        // Exporting to text makes no PDF job and writes nothing into the start folder.
        QVERIFY(f.output.jobs().isEmpty());
        QVERIFY(QDir(start.path()).isEmpty());

        // The chosen name for the clinical file, the plan's fixed name and one file per
        // TreatmentFiles entry, sorted so the check does not depend on the order they were
        // written.
        QStringList expected{u"Ficha Clínica.Txt"_s, u"Plano de Tratamento.TXT"_s};
        for (const printout::TreatmentFile& file : printout::TreatmentFiles)
            expected.append(QString::fromLatin1(file.name));
        expected.sort();
        QCOMPARE(QDir(chosen.path()).entryList(QDir::Files, QDir::Name), expected);
        // KLV_WRITE_GOLDEN=1 writes what was made as the new golden files, to be read before committing.
        if (qEnvironmentVariableIsSet("KLV_WRITE_GOLDEN")) {
            QDir().mkpath(QStringLiteral(GOLDEN_DIR));
            for (const QString& name : expected) {
                // QFile::copy does not overwrite an existing file, so the old golden file is
                // removed first.
                QFile::remove(QStringLiteral(GOLDEN_DIR) + u'/' + name);
                QVERIFY(QFile::copy(chosen.filePath(name), QStringLiteral(GOLDEN_DIR) + u'/' + name));
            }
        }
        for (const QString& name : expected) {
            const QByteArray golden = readBytes(QStringLiteral(GOLDEN_DIR) + u'/' + name);
            // An empty read means the golden file is missing; that fails here instead of comparing
            // equal to an empty output.
            QVERIFY2(!golden.isEmpty(), qPrintable(name));
            QCOMPARE(readBytes(chosen.filePath(name)), golden);
        }
        // The treatments table is not left filtered after the export.
        QVERIFY(!f.dm->treatments.isFiltered());
    }

    // Long values of the "Ficha Clínica" are fitted to their room: a step smaller, then wrapped with
    // the rows below moved down; no text runs into another or past the right margin.
    void longValuesFitTheirRoom_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("field"); // the long one
        QTest::addColumn<bool>("wrapped");  // on more than one line
        // W is a wide character, so 20 of them overflow the naturalidade and profissão fields.
        const QString w20(20, u'W');
        QTest::newRow("naturalidade") << QVariantMap{{u"NATUR"_s, w20}} << u"NATUR"_s << true;
        QTest::newRow("profissão") << QVariantMap{{u"PROF"_s, w20}} << u"PROF"_s << true;
        // The long health-centre name fits once its font is a step smaller, so it stays on one
        // line.
        QTest::newRow("centro de saúde") << QVariantMap{{u"CENTROS"_s,
                                                         u"CENTRO DE SAUDE DA UNIDADE LOCAL DE SAUDE DO ALTO M"_s},
                                                        {u"NCENTROS"_s, u"12345678901"_s}}
                                         << u"CENTROS"_s << false;
        QTest::newRow("all at once") << QVariantMap{{u"ESTADO"_s, u"DIVORCIADOWW"_s},
                                                    {u"NATUR"_s, w20},
                                                    {u"PROF"_s, w20},
                                                    {u"CENTROS"_s, QString(50, u'M')},
                                                    {u"NCENTROS"_s, u"WWWWWWWWWWW"_s},
                                                    {u"MORADA"_s, QString(50, u'W')},
                                                    {u"TELEF"_s, u"WWWWWWWWWWWW"_s},
                                                    {u"OPERADOQ"_s, QString(50, u'W')}}
                                     << u"CENTROS"_s << true;
    }
    // The report is built straight from a one-record source and laid out without the window.
    void longValuesFitTheirRoom()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, field);
        QFETCH(bool, wrapped);
        OnePatient patient;
        patient.values = values;
        patient.values.insert(u"NF"_s, 7);
        const printing::Report report =
            printout::clinicalFileReport({u"Clínica"_s, u"ANA"_s, QDate(2026, 12, 12), QString()}, patient, true);
        const printing::Document document = printing::layOut(u"Ficha"_s, {&report});
        QCOMPARE(document.pages.size(), 1);
        const QList<printing::PlacedItem> items = document.pages[0].items;
        // 200 mm = the 210 mm A4 width less a 10 mm margin.
        const double rightMargin = 210 - 10;
        bool found = false;
        for (int i = 0; i < items.size(); ++i) {
            // Only text items with some content take part in the overlap checks.
            if (items[i].kind != printing::PlacedItem::Kind::Text || items[i].lines.join(QString()).isEmpty())
                continue;
            const QRectF ink = inkOf(items[i]);
            QVERIFY2(ink.right() <= rightMargin + 0.01, qPrintable(items[i].lines.join(u'|')));
            for (int j = i + 1; j < items.size(); ++j) {
                if (items[j].kind != printing::PlacedItem::Kind::Text || items[j].lines.join(QString()).isEmpty())
                    continue;
                // Shrinking the other box by 0.01 lets boxes that merely touch at an edge pass.
                const QRectF other = inkOf(items[j]).adjusted(0.01, 0.01, -0.01, -0.01);
                QVERIFY2(!ink.intersects(other),
                         qPrintable(items[i].lines.join(u'|') + u" over "_s + items[j].lines.join(u'|')));
            }
            // A wrapped value loses its spaces at the breaks: comparing without spaces or joined
            // by single spaces finds it whether it was cut inside a word, wrapped at spaces or
            // left on one line.
            if (items[i].lines.join(QString()) == values.value(field).toString().remove(u' ')
                || items[i].lines.join(u' ') == values.value(field).toString()) {
                found = true;
                // A smaller font than the 10-point body text shows the first fitting step was
                // taken.
                QVERIFY(items[i].font.pointSizeF() < 10); // a step smaller
                QCOMPARE(items[i].lines.size() > 1, wrapped);
            }
        }
        QVERIFY(found); // printed whole
    }

    void clinicalFileOfAna12()
    {
        Fixture f;
        f.db.insert(u"Klvid"_s, {{u"NF"_s, 12}, {u"NOME"_s, u"ANA"_s}});
        f.start(12);
        const QString text = printout::clinicalFileText(*f.dm);
        // A header line and one record joined by CRLF, with no CRLF after the record, gives
        // exactly two parts.
        const QStringList lines = text.split(u"\r\n"_s);
        QCOMPARE(lines.size(), 2); // no line break after the record
        QCOMPARE(lines[0].split(u',').size(), 49);
        // The text values are quoted and the NF number is not.
        QVERIFY(lines[1].startsWith(u"\"ANA\",12,\""_s));
        QVERIFY(lines[1].endsWith(u"\"\""_s));
        const QStringList values = lines[1].split(u',');
        QCOMPARE(values.size(), 49);
        // Numbers absent from the record export as a quoted "0"; splitting on commas is sound here
        // because no value holds a comma.
        QCOMPARE(values[8], u"\"0\""_s);  // IDADE
        QCOMPARE(values[44], u"\"0\""_s); // PERUTENTE
        for (int i : {2, 3, 7, 11, 13, 39, 47, 48})
            QCOMPARE(values[i], u"\"\""_s);
    }

    void viewWithoutRowsGivesItsHeaderOnly()
    {
        Fixture f;
        const int nf = f.db.addPatient(u"ANA"_s);
        f.db.addTreatment(nf, u"36"_s, u"X"_s, at(2026, 1, 2), 0, {{u"CF"_s, 1}});
        f.start(nf);
        // The one treatment has CF 1: view 1 lists it with its date as dd/MM/yyyy and every value
        // quoted, while view 3 gives only the header.
        QCOMPARE(printout::treatmentFileText(*f.dm, 3), u"DATA,DENTE,TRATAMENTO\r\n"_s);
        QCOMPARE(printout::treatmentFileText(*f.dm, 1), u"DATA,DENTE,TRATAMENTO\r\n\"02/01/2026\",\"36\",\"X\"\r\n"_s);
        // With no plan rows, only the plan's header line is written.
        QCOMPARE(printout::planFileText(*f.dm), u"ACCAO,DESCRICAO,NCE\r\n"_s);
    }

    void exportWithPicturesCancelledOrFailing()
    {
        Fixture f;
        const int nf = addFullPatient(f);
        QTemporaryDir start, chosen;
        QDir::setCurrent(start.path());
        f.start(nf);
        // With pictures: they land beside the text files.
        f.click(u"printToFileBox"_s);
        f.dialogs.answerFile(chosen.filePath(u"ficha.txt"_s));
        f.click(u"printButton"_s);
        // With images ticked, the pictures are written beside the chosen text file rather than in
        // the current folder.
        QVERIFY(QFile::exists(chosen.filePath(u"Odontograma 3D.bmp"_s)));
        QVERIFY(QFile::exists(chosen.filePath(u"ficha.txt"_s)));
        QCOMPARE(f.capturedCalls, 1);
        QCOMPARE(QDir::currentPath(), QDir(start.path()).canonicalPath());

        // Cancelled: nothing written, the window closed, the folder as it was.
        f.window->show();
        QVERIFY(widget<QPushButton>(f.window.get(), u"cancelButton"_s)->isEnabled());
        f.dialogs.answerCancel();
        // Cancelling the save dialog still closes the window and writes nothing.
        f.click(u"printButton"_s);
        QVERIFY(!f.window->isVisible());
        QVERIFY(QDir(start.path()).isEmpty());
        QCOMPARE(QDir::currentPath(), QDir(start.path()).canonicalPath());

        // A folder that does not exist: the platform's error, nothing else written.
        f.window->show();
        // A folder that does not exist gives exactly one message naming the file, and nothing
        // lands in the start folder.
        f.dialogs.answerFile(start.filePath(u"nenhuma/ficha.txt"_s));
        f.click(u"printButton"_s);
        const QStringList messages = f.dialogs.texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(u"ficha.txt"_s), qPrintable(messages[0]));
        QCOMPARE(QDir::currentPath(), QDir(start.path()).canonicalPath());
        QVERIFY(QDir(start.path()).isEmpty());
    }

    void toggledFromTheMainWindow()
    {
        AppFixture f;
        f.db.addPatient(u"ANA"_s);
        QVERIFY(f.start());
        app::KlvApplication& klv = *f.klv;
        app::MainWindow& main = f.main();
        PrintoutWindow& printout = klv.printout();
        QTemporaryDir pdfs;
        printing::PdfFolderOutput output(pdfs.path());
        printout.setOutput(output);
        QVERIFY(widget<QAction>(&main, u"printItem"_s)->isEnabled());
        QVERIFY(widget<QToolButton>(&main, u"printButton"_s)->isEnabled());

        // The tool button is a toggle: a first click shows the printout window and checks the
        // button, and a second click hides it.
        QTest::mouseClick(widget<QToolButton>(&main, u"printButton"_s), Qt::LeftButton);
        QVERIFY(printout.isVisible());
        QVERIFY(widget<QToolButton>(&main, u"printButton"_s)->isChecked());
        QTest::mouseClick(widget<QToolButton>(&main, u"printButton"_s), Qt::LeftButton);
        QVERIFY(!printout.isVisible());

        widget<QAction>(&main, u"printItem"_s)->trigger();
        QVERIFY(printout.isVisible());
        QVERIFY(widget<QToolButton>(&main, u"printButton"_s)->isChecked());
        // Cancel hides the window and unchecks the main window's tool button.
        QTest::mouseClick(widget<QPushButton>(&printout, u"cancelButton"_s), Qt::LeftButton);
        QVERIFY(!printout.isVisible());
        QVERIFY(!widget<QToolButton>(&main, u"printButton"_s)->isChecked());

        // With pictures the six charts end closed and the treatments page shows.
        KeepFolder keep;
        QTemporaryDir folder;
        QDir::setCurrent(folder.path());
        f.chartButton(2)->click();
        QVERIFY(klv.Charts().window(2).isVisible());
        // The notebook starts on the Ficha page; after a job with pictures it must show the
        // Tratamentos page.
        f.notebook()->setCurrentIndex(app::MainWindow::PageFicha);
        widget<QAction>(&main, u"printItem"_s)->trigger();
        QTest::mouseClick(widget<QCheckBox>(&printout, u"includeImagesBox"_s), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>(&printout, u"previewButton"_s), Qt::LeftButton);
        // The report job plus the pictures job.
        QCOMPARE(output.jobs().size(), 2);
        for (int view = 1; view <= 6; ++view) {
            QVERIFY(!klv.Charts().window(view).isVisible());
            QVERIFY(!f.chartButton(view)->isChecked());
        }
        QCOMPARE(f.notebook()->currentIndex(), int(app::MainWindow::PageTratamentos));
        QVERIFY(!widget<QToolButton>(&main, u"printButton"_s)->isChecked());
        // The treatments table is not left filtered after the job.
        QVERIFY(!klv.dataModule().treatments.isFiltered());
    }
};

QTEST_MAIN(PrintoutTest)
#include "test_printout.moc"
