// What the control tests share: tables of a test database opened as the data module opens them,
// a window that holds the controls, and a recorder of reported errors.
#pragma once

#include "controls/DataSource.h"
#include "engine/Table.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

class QLineEdit;

// A table of the system with the display attributes its definition gives its fields; not opened.
std::unique_ptr<engine::Table> systemTable(TestDatabase& db, const QString& name, const QString& tableName);

// A doctor's name looked up by a doctor number, as the patient, treatment and plan tables declare it.
void addDoctorLookup(engine::Dataset& dataset, const QString& name, const QString& keyField, engine::Dataset& doctors);

// A data source whose reported errors are kept.
struct RecordingSource {
    explicit RecordingSource(engine::Dataset* dataset);
    controls::DataSource source;
    QStringList errors;
};

// A shown, active window with a plain box where the focus can go.
class TestWindow : public QWidget {
public:
    TestWindow();
    template <class Widget>
    Widget* add(Widget* widget)
    {
        m_layout->addWidget(widget);
        return widget;
    }
    // Shows the window and waits until it is active; false when it never became active.
    bool showActive();
    // Moves the focus to the plain box, as a click elsewhere does.
    void focusElsewhere();
    QLineEdit* elsewhere() const { return m_elsewhere; }

private:
    QVBoxLayout* m_layout;
    QLineEdit* m_elsewhere;
};

// Types text into a widget key by key, accented letters included (QTest::keyClicks takes ASCII only).
void typeText(QWidget* widget, const QString& text);

// A small picture file's bytes, w by h pixels.
QByteArray pngBytes(int width, int height);
