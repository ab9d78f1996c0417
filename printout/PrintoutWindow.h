// The printout window PrintoutWindow "Ecrân de Impressão": prints, previews or exports the current patient.
#pragma once

#include "printing/Document.h"

#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace chart {
class ChartWindows;
}
namespace data {
class DataModule;
}
namespace printing {
class PrinterOutput;
class ReportOutput;
} // namespace printing

namespace printout {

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

    PrintoutWindow(data::DataModule& data, chart::ChartWindows& charts, PrintoutHost host = {},
                   QWidget* parent = nullptr);
    ~PrintoutWindow() override;

    // Where jobs go: the printer and preview unless set otherwise (tests, command line).
    void setOutput(printing::ReportOutput& output) { m_output = &output; }

    // The window's commands.
    void print();       // "&Imprimir": print, or the text files
    void showPreview(); // "&Ver / Config.": preview
    void cancel();      // "&Cancelar"

    // The reports of an item of "Dados a imprimir", in their order.
    static QStringList reportNames(int item);
    // The job of the chosen item for the current patient, laid out now.
    printing::Document printJob();
    // The chart-pictures report from the picture files of the working folder.
    printing::Document picturesJob();

    int itemIndex() const;
    void setItemIndex(int item);
    // "Incluir Imagens" and "Incluir Clínica" ticked or not.
    void setIncludeImages(bool include);
    void setIncludeClinical(bool include);
    // The day whose chart the pictures show; null: today.
    void setChartDay(const QDate& day);
    QDate chartDay() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restorePosition();
    void enableCancelAndPreview();
    void matchImagesToFile(); // "Imprimir para ficheiro" ticks or unticks "Incluir Imagens" with it
    void exportTexts();
    bool captureCharts(); // false when a picture could not be saved (told)
    // Runs steps with the patient table restricted to the current patient, lifting it afterwards
    // and leaving the same patient current.
    void restricted(const std::function<void()>& steps);
    // Engine errors end a command with their message.
    void guard(const std::function<void()>& command);

    QGroupBox* itemsBox = nullptr; // "Dados a imprimir"
    QList<QRadioButton*> itemButtons;
    QCheckBox* includeImagesBox = nullptr;
    QCheckBox* includeClinicalBox = nullptr;
    QCheckBox* printToFileBox = nullptr;
    QCheckBox* chartDayBox = nullptr; // the pictures as the chart stood on chartDayEdit's day
    QDateEdit* chartDayEdit = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* previewButton = nullptr;
    QPushButton* cancelButton = nullptr;

    data::DataModule& m_dm;
    chart::ChartWindows& m_charts;
    PrintoutHost m_host;
    std::unique_ptr<printing::PrinterOutput> m_printer;
    printing::ReportOutput* m_output = nullptr;
    QButtonGroup* m_items = nullptr;
};

} // namespace printout
