// klv-printout: renders the printout of a patient to PDF files, as "&Ver / Config." would show it.
#include "chart/ChartWindows.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "engine/EngineError.h"
#include "platform/PrivateFiles.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "platform/SystemClock.h"
#include "printing/ReportOutput.h"
#include "printout/PrintoutWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // A full QApplication, not a QCoreApplication, is created before the printout window is built.
    QApplication application(argc, argv);
    platform::keepNewFilesPrivate(); // a patient's printout is for this user alone
    // Numbers and dates in the printout follow Portuguese conventions.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Grava em PDF a impressão da informação de um paciente, uma tarefa por ficheiro."_s);
    parser.addHelpOption();
    parser.addOption({u"database"_s, u"Pasta da base de dados (alias Vizoviv2)."_s, u"DIR"_s});
    parser.addOption({u"patient"_s, u"Número de ficha do paciente."_s, u"NF"_s});
    // Given without the option, the value is the default "2", Ident / Dent.
    parser.addOption({u"choice"_s,
                      u"Dados a imprimir: 0 Identificação, 1 Dentição, 2 Ident / Dent, 3 Plano Tratamento, "
                      u"4 Ident / Dent / P.T. (2 se omitido)."_s,
                      u"N"_s, u"2"_s});
    parser.addOption({u"images"_s, u"Incluir Imagens (as imagens dos odontogramas ficam na pasta de saída)."_s});
    parser.addOption({u"no-clinical"_s, u"Sem a parte clínica na Ficha Clínica."_s});
    parser.addOption({u"chart-date"_s,
                      u"Com --images: os odontogramas como estavam no fim desse dia (DD-MM-AAAA). As marcações "
                      u"antigas sem data de registo contam como feitas desde o início."_s,
                      u"DATA"_s});
    parser.addPositionalArgument(u"PASTA"_s, u"Pasta onde ficam os ficheiros PDF."_s);
    parser.process(application);
    QTextStream err(stderr);
    // Exactly one output folder and --patient are required; otherwise the help text goes to stderr
    // with exit 2.
    if (parser.positionalArguments().size() != 1 || !parser.isSet(u"patient"_s)) {
        err << parser.helpText();
        return 2;
    }
    QDate chartDay;
    if (parser.isSet(u"chart-date"_s)) {
        // The format is strict: "1-3-2024" is rejected, "01-03-2024" accepted. Without the option
        // chartDay stays a null date, which is what setChartDay receives.
        chartDay = QDate::fromString(parser.value(u"chart-date"_s), u"dd-MM-yyyy"_s);
        if (!chartDay.isValid()) {
            err << u"A data «%1» não é válida: escreva-a como DD-MM-AAAA, por exemplo 12-03-2024.\n"_s.arg(
                parser.value(u"chart-date"_s));
            return 2;
        }
    }
    // Without --database, the Vizoviv2 alias is left as it is.
    if (parser.isSet(u"database"_s))
        engine::Aliases::define(u"Vizoviv2"_s, QDir(parser.value(u"database"_s)).absolutePath());
    const QString folder = QDir(parser.positionalArguments().first()).absolutePath();
    // Creates the folder and any missing parents; the result isn't checked, so a folder that can't
    // be made shows up later as an output error.
    QDir().mkpath(folder);

    // The dialogs are collected rather than shown; their messages are read back after the preview
    // and written to stderr.
    platform::ScriptedDialogs dialogs;
    platform::SystemClock clock;
    platform::RecordingSound sound;
    try {
        // Built inside the try so that an EngineError raised while opening the data is reported
        // with exit 1 like any other.
        data::DataModule dm(dialogs, clock);
        chart::ChartWindows charts(dm, sound);
        printout::PrintoutWindow window(dm, charts);
        printing::PdfFolderOutput output(folder);
        window.setOutput(output);
        // toInt gives 0 for a non-numeric value, which is then looked up as chart number 0.
        if (!dm.patients.locate(u"NF"_s, parser.value(u"patient"_s).toInt())) {
            err << u"Não há nenhum paciente com a ficha %1.\n"_s.arg(parser.value(u"patient"_s));
            return 1;
        }
        // Out-of-range choices are clamped rather than refused: "9" becomes 4 and "abc" (0) stays
        // 0.
        window.setItemIndex(std::clamp(parser.value(u"choice"_s).toInt(), 0, 4));
        window.setIncludeImages(parser.isSet(u"images"_s));
        window.setIncludeClinical(!parser.isSet(u"no-clinical"_s));
        window.setChartDay(chartDay);
        // The working directory becomes the output folder, so files written by relative path
        // during the preview land there too.
        QDir::setCurrent(folder);
        window.showPreview();
        for (const QString& message : dialogs.texts(platform::DialogCall::Kind::Message))
            err << message << u'\n';
        QTextStream out(stdout);
        // Each job prints its PDF path, or "(sem páginas)" and its name when no file was written,
        // followed by its page count.
        for (const auto& job : output.jobs())
            out << (job.path.isEmpty() ? u"(sem páginas) "_s + job.name : job.path) << u": "_s << job.pages << u"\n"_s;
    } catch (const engine::EngineError& error) {
        err << error.message() << u'\n';
        return 1;
    }
    return 0;
}
