// A window that edits one reference table in a grid with its navigator ("Exames", "Convenções"; the
// doctors' window adds its boxes below the grid).
#pragma once

#include "controls/GridColumn.h"

#include <QWidget>

class QVBoxLayout;

namespace controls {
class DataSource;
class DBGrid;
class DBNavigator;
} // namespace controls

namespace engine {
class Table;
}

namespace data {
class DataModule;
}

namespace settings {

class ReferenceTableEditor : public QWidget {
    Q_OBJECT
public:
    // table: one of the data module's reference-table records, opened when the window is shown.
    ReferenceTableEditor(data::DataModule& data, engine::Table& table, const QString& caption,
                         const QList<controls::GridColumn>& columns, QWidget* parent = nullptr);
    ~ReferenceTableEditor() override;

    // A practice without the reference tables (one kept without the sibling product) is asked
    // whether to make them, empty; false when they are not there after it.
    static bool referenceTablesReady(data::DataModule& data);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Asked before a row is deleted, from the navigator or the grid; true to delete it.
    virtual bool confirmDeletion();

    data::DataModule& m_data;
    engine::Table& m_table;
    controls::DataSource* m_recordsSource = nullptr;
    controls::DBNavigator* m_navigator = nullptr;
    controls::DBGrid* m_recordsGrid = nullptr;
    QVBoxLayout* m_layout = nullptr; // the navigator, the grid, then what a subclass adds
};

// "Exames": procedure codes and their descriptions.
class ProceduresEditor : public ReferenceTableEditor {
    Q_OBJECT
public:
    explicit ProceduresEditor(data::DataModule& data, QWidget* parent = nullptr);

protected:
    bool confirmDeletion() override;
};

// "Convenções": health systems, by short name (what a patient's health-system field holds) and name.
class HealthSystemsEditor : public ReferenceTableEditor {
    Q_OBJECT
public:
    explicit HealthSystemsEditor(data::DataModule& data, QWidget* parent = nullptr);

protected:
    bool confirmDeletion() override;
};

} // namespace settings
