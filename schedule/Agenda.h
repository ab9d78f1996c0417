// The agenda window "Agendados...": one doctor's appointments of today, read from the sibling product.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QTimer;
class QToolButton;

namespace controls {
class DataSource;
class DBLookupComboBox;
} // namespace controls

namespace data {
class DataModule;
}

namespace schedule {

class Agenda : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowId = 14;
    static constexpr int RefreshInterval = 60000;

    // showPatient runs once the patient found by a double click is the current row of the patient
    // table: the main window shows its file.
    Agenda(data::DataModule& data, std::function<void()> showPatient, QWidget* parent = nullptr);

    bool isAgendaOpen() const;
    // Re-reads the doctors and, while the agenda is open, its list: at each activation and each tick
    // of the refresh timer.
    void refresh();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeStoredGeometry();
    void storeGeometryAndCloseAgenda();
    void closeAndRereadDoctors(); // the doctor box opens its list
    void toggleAgenda();          // the open button: the password decides
    void openWithPassword();      // Enter in the password box
    void showChosenPatient();     // a double click on an appointment
    void openAgenda();
    void closeAgenda();
    void fillList();
    void rereadDoctors();
    void tell(const QString& message, const QString& details = {});
    bool guard(const std::function<void()>& operation);

    QWidget* m_doctorPanel = nullptr;
    controls::DataSource* m_doctorsSource = nullptr;
    controls::DBLookupComboBox* m_doctorBox = nullptr;
    QLineEdit* m_passwordEdit = nullptr; // masked
    QToolButton* m_openButton = nullptr; // "&Abrir" / "&Fechar"
    QListWidget* m_appointmentsList = nullptr;
    QTimer* m_refreshTimer = nullptr;
    data::DataModule& m_data;
    std::function<void()> m_showPatient;
    QElapsedTimer m_sinceMessage; // our own message box closing is not the user coming back
};

} // namespace schedule
