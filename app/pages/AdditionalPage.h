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

    // Takes the voice note player, under " Registo de Voz para o Paciente selecionado....".
    void hostVoicePlayer(QWidget* player);

private:
    data::DataModule& m_data;
    controls::DataSource* m_materials;
    QWidget* m_statisticsPanel = nullptr;
    // The materials editor's name box.
    PageEdit* m_materialNameBox = nullptr;
    // The boxes of the upper panel.
    controls::DBComboBox* m_prosthesisTypeBox = nullptr;
    controls::DBComboBox* m_applianceTypeBox = nullptr;
    // Places left for the parts that come with their own windows:
    QWidget* m_statisticsPlace = nullptr; // under " Escolha o Item pretendido.": the item tree and its dates
    QStackedWidget* m_actionsStack =
        nullptr; // under " Acções sobre o Item da árvore...": page 0 is the materials editor;
                 // the statistics panel is added and raised over it while an item is chosen
    QWidget* m_materialsPanel = nullptr; // the materials editor, page 0 of the actions stack
    QWidget* m_voicePlace = nullptr;     // under " Registo de Voz para o Paciente selecionado....": the player
};

} // namespace app::pages
