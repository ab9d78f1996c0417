// The printout window PrintoutWindow "Ecrân de Impressão": prints, previews or exports the current patient.
#pragma once

#include "report/Document.h"

#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace chart {
class ChartWindows;
}
namespace data {
class DataModule;
}
namespace report {
class PrinterOutput;
class ReportOutput;
}

namespace reports {

// What the window asks of the main window; each may be left empty.
struct PrintoutHost {
    std::function<void()> closed;         // releases the printout tool-bar button
    std::function<void()> chartsCaptured; // the treatments page, and the six chart buttons released
};

class PrintoutWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowId = 7;
    // The items of "Dados a imprimir".
    enum Item { Identificacao, Denticao, IdentDent, PlanoTratamento, IdentDentPT };

    PrintoutWindow(data::DataModule& data, chart::ChartWindows& charts, PrintoutHost host = {}, QWidget* parent = nullptr);
    ~PrintoutWindow() override;

    // Where jobs go: the printer and preview unless set otherwise (tests, command line).
    void setOutput(report::ReportOutput& output) { m_output = &output; }

    // Handlers.
    void FormCreate();
    void FormActivate();
    void CheckBox2Click();
    void BitBtn1Click(); // "&Imprimir": print, or the text files
    void BitBtn3Click(); // "&Ver / Config.": preview
    void BitBtn2Click(); // "&Cancelar"

    // The reports of an item of "Dados a imprimir", in their order.
    static QStringList ListagemCompostaAddReports(int item);
    // The job of the chosen item for the current patient, laid out now.
    report::Document printJob();
    // The chart-pictures report from the picture files of the working folder.
    report::Document picturesJob();

    int itemIndex() const;
    void setItemIndex(int item);

    QGroupBox* RadioGroup1 = nullptr;
    QList<QRadioButton*> RadioItems;
    QCheckBox* CheckBox1 = nullptr; // "Incluir Imagens"
    QCheckBox* CheckBox3 = nullptr; // "Incluir Clínica"
    QCheckBox* CheckBox2 = nullptr; // "Imprimir para ficheiro"
    QPushButton* BitBtn1 = nullptr; // "&Imprimir"
    QPushButton* BitBtn3 = nullptr; // "&Ver / Config."
    QPushButton* BitBtn2 = nullptr; // "&Cancelar"

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void exportTexts();
    bool captureCharts(); // false when a picture could not be saved (told)
    // Runs steps with the patient table restricted to the current patient, lifting it afterwards
    // and leaving the same patient current.
    void restricted(const std::function<void()>& steps);
    // Engine errors end a command with their message.
    void guard(const std::function<void()>& command);

    data::DataModule& m_dm;
    chart::ChartWindows& m_charts;
    PrintoutHost m_host;
    std::unique_ptr<report::PrinterOutput> m_printer;
    report::ReportOutput* m_output = nullptr;
    QButtonGroup* m_items = nullptr;
};

} // namespace reports
