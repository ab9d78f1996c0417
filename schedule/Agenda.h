// The agenda window Agenda "Agendados...": one doctor's appointments of today, read from the sibling product.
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

    // Handlers.
    void FormShow();
    void FormActivate(); // also each tick of Timer1
    void FormClose();
    void DBLookupComboBox1DropDown();
    void SpeedButton1Click();
    void Edit1KeyPress(); // Enter
    void CheckListBox1DblClick();
    void OpenAgenda();
    void CloseAgenda();
    void RefreshAgenda();

    QWidget* Panel1 = nullptr;
    controls::DataSource* DataSourcePassW = nullptr;
    controls::DBLookupComboBox* DBLookupComboBox1 = nullptr; // the doctor
    QLineEdit* Edit1 = nullptr;                              // the password, masked
    QToolButton* SpeedButton1 = nullptr;                     // "&Abrir" / "&Fechar"
    QListWidget* CheckListBox1 = nullptr;
    QTimer* Timer1 = nullptr;

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rereadDoctors();
    void tell(const QString& message);
    bool guard(const std::function<void()>& operation);

    data::DataModule& m_data;
    std::function<void()> m_showPatient;
    QElapsedTimer m_sinceMessage; // our own message box closing is not the user coming back
};

} // namespace schedule
