// The task manager TaskManager "Gestor de Tarefas": a doctor's tasks, edited in a grid and announced at their minute.
#pragma once

#include <QWidget>

class QDateEdit;
class QTimer;
class QToolButton;

namespace controls {
class DataSource;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
} // namespace controls

namespace data {
class DataModule;
}

namespace platform {
class Sound;
}

namespace schedule {

class TaskManager : public QWidget {
    Q_OBJECT
public:
    static constexpr int WindowId = 31;
    static constexpr int ReminderInterval = 60000;

    // Creation opens the task table, making it when it cannot be opened; throws engine::EngineError
    // when it can be neither opened nor made. The reminder runs from here on, shown or not.
    TaskManager(data::DataModule& data, platform::Sound& sound, QWidget* parent = nullptr);
    ~TaskManager() override;

    // The doctor whose password was accepted; 0 while none is.
    int acceptedDoctor() const { return m_doctor; }

    // Handlers.
    void Timer1Timer();
    void DBLookupComboBox1DropDown();
    void DBLookupComboBox1CloseUp();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void DateTimePicker1Change();
    void ApplyTaskFilter();

    controls::DataSource* DataSourceT = nullptr;
    controls::DataSource* DataSourceMedico = nullptr;
    controls::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "Dt"
    QToolButton* SpeedButton2 = nullptr; // help
    controls::DBGrid* DBGrid1 = nullptr;
    controls::DBEdit* DBEdit1 = nullptr;     // Assunto
    QDateEdit* DateTimePicker1 = nullptr;    // the task's day, not bound
    controls::DBComboBox* DBComboBox1 = nullptr; // Estado
    controls::DBCheckBox* DBCheckBox1 = nullptr; // Aviso
    controls::DBMemo* DBMemo1 = nullptr;     // Texto
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void showDay(const QDate& day);

    data::DataModule& m_data;
    platform::Sound& m_sound;
    int m_doctor = 0;
    bool m_showingDay = false;
};

} // namespace schedule
