// Page 3 of the patient file, "Adicional": references, prosthesis and appliance type, and the materials editor.
#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace controls {
class DataSource;
class DBComboBox;
class DBMemo;
} // namespace controls

namespace data {
class DataModule;
}

namespace app::pages {

class PageEdit;

class AdditionalPage : public QWidget {
    Q_OBJECT
public:
    // materialsSource is the main window's source on the materials table (the navigator's target on this page).
    AdditionalPage(data::DataModule& data, controls::DataSource* patientSource, controls::DataSource* materialsSource,
                   QWidget* parent = nullptr);

    // After the navigator inserted a material row: NUMMAT = the number of material rows + 1, and the
    // focus goes to the material's name box.
    void materialInserted();

    // Takes the production statistics: the item tree with its dates under the left strip, and the
    // statistics panel, shown over the materials editor while a statistics item is chosen.
    void hostStatistics(QWidget* chooser, QWidget* panel);
    void showStatisticsPanel(bool shown);

    // The materials editor's name box.
    PageEdit* DBEditMatNome = nullptr;
    // The boxes of the upper panel.
    controls::DBComboBox* DBComboBoxProtese = nullptr;
    controls::DBComboBox* DBComboBoxAparelho = nullptr;

    // Places left for the parts that come with their own windows:
    QWidget* StatisticsPlace = nullptr;       // under " Escolha o Item pretendido.": the item tree and its dates
    QStackedWidget* ActionsStack = nullptr;   // under " Acções sobre o Item da árvore...": page 0 is the materials editor;
                                              // the statistics panel is added and raised over it while an item is chosen
    QWidget* MaterialsPanel = nullptr;        // the materials editor, page 0 of ActionsStack
    QWidget* VoicePlace = nullptr;            // under " Registo de Voz para o Paciente selecionado....": the player

private:
    data::DataModule& m_data;
    controls::DataSource* m_materials;
    QWidget* m_statisticsPanel = nullptr;
};

} // namespace app::pages
