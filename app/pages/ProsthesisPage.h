// Page 2 of the patient file, "Próteses": a note per tooth and the dentition picture with prosthesis marks.
#pragma once

#include <QWidget>

class QLabel;

namespace controls {
class DataSource;
}

namespace data {
class DataModule;
}

namespace app::pages {

class DentitionPicture;
class PageEdit;

class ProsthesisPage : public QWidget {
    Q_OBJECT
public:
    ProsthesisPage(data::DataModule& data, controls::DataSource* patientSource, QWidget* parent = nullptr);

    // Run by the main window when page 2 is entered: the clean picture, then a red dot on every tooth
    // that has a prosthesis mark (treatment colour 12632256) for the current patient.
    void drawProsthesisMarks();

    // The box of a tooth's note (11 ... 48); null for other numbers.
    PageEdit* toothBox(int tooth) const;

private:
    void showPatientName();

    data::DataModule& m_data;
    controls::DataSource* m_patients;
    QList<PageEdit*> m_teeth;
    QLabel* m_patientNameLabel = nullptr; // "Nome do Paciente : " and the name
    DentitionPicture* m_dentitionPicture =
        nullptr; // the visible picture; the clean copy is DentitionPicture::cleanPicture()
    controls::DataSource* m_prosthesesSource = nullptr;
};

} // namespace app::pages
