// A statement of the local SQL dialect with :Name parameters, opened or executed.
#pragma once

#include "engine/Dataset.h"

#include <QStringList>

namespace engine {

struct Parameter {
    QString name;
    QVariant value;
    bool bound = false;
};

class Query : public Dataset {
    Q_OBJECT
public:
    Query(Connection& connection, QString name, QObject* parent = nullptr);

    // Replacing the text closes the query and makes one parameter per :Name, which binds every marker
    // of that name.
    void setSql(const QString& text);
    void setSql(const QStringList& lines) { setSql(lines.join(u'\n')); }
    const QString& sql() const { return m_sql; }

    // Parameters added after clearParams bind to the markers in order: the first parameter to the
    // first marker, whatever the names.
    QList<Parameter>& params() { return m_params; }
    void clearParams()
    {
        m_params.clear();
        m_paramsFromText = false;
    }
    Parameter& addParam(const QString& name, const QVariant& value);
    Parameter& paramByName(const QString& name);
    void setParam(const QString& name, const QVariant& value);

    // Runs a statement that returns no rows; the number of rows written.
    int execSql();
    int rowsAffected() const { return m_rowsAffected; }

protected:
    QList<ColumnSpec> openCursor() override;
    void closeCursor() override;
    int rowCount() const override;
    bool hasRows() const override;
    QVector<QVariant> readRow(int row) override;
    int reread(int row) override;

private:
    struct Prepared {
        class BackendStatement* statement;
        QStringList markers;
    };
    Prepared prepareBound();
    void readAll(class BackendStatement& statement);
    void readRowsIfNotRead() const;
    int rowsHeld() const { return m_width ? int(m_values.size() / m_width) : 0; }

    QString m_sql;
    QList<Parameter> m_params;
    bool m_paramsFromText = false;    // made by setSql: bound by name
    mutable QList<QVariant> m_values; // the rows read, one after another, m_width values each
    mutable int m_width = 0;
    mutable bool m_rowsRead = true; // false: opened, rows read at first use
    bool m_hasRows = false;         // seen at opening
    QList<ColumnSpec> m_columns;
    int m_rowsAffected = 0;
};

} // namespace engine
