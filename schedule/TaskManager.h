// The task manager "Gestor de Tarefas": a doctor's tasks, edited in a grid and announced at their minute.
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

    // At each tick of the reminder timer: a task of the accepted doctor at this minute becomes the
    // current row and brings the window up, with a sound when its warning is on.
    void checkReminders();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openTableAndTakeGeometry();
    void buildControls();
    void showDay(const QDate& day);
    void closeTasks();        // the doctor box opens its list
    void askPassword();       // the doctor box closes its list
    void applyTaskFilter();   // also the date filter button
    bool confirmTaskDelete(); // before Ctrl+Delete deletes the current task
    void showHelp();
    void writeDay(); // the date box changed by the user

    controls::DataSource* m_tasksSource = nullptr;
    controls::DataSource* m_doctorsSource = nullptr;
    controls::DBLookupComboBox* m_doctorBox = nullptr;
    QToolButton* m_dateFilterButton = nullptr; // "Dt"
    QToolButton* m_helpButton = nullptr;
    controls::DBGrid* m_tasksGrid = nullptr;
    controls::DBEdit* m_subjectEdit = nullptr;     // Assunto
    QDateEdit* m_dayEdit = nullptr;                // the task's day, not bound
    controls::DBComboBox* m_stateBox = nullptr;    // Estado
    controls::DBCheckBox* m_warningBox = nullptr;  // Aviso
    controls::DBMemo* m_descriptionMemo = nullptr; // Texto
    QTimer* m_reminderTimer = nullptr;

    data::DataModule& m_data;
    platform::Sound& m_sound;
    int m_doctor = 0;
    bool m_showingDay = false;
};

} // namespace schedule
