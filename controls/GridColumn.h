// One column of a data grid: the field it shows, its title, colours, alignment, width and editing.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

namespace controls {

struct GridColumn {
    QString fieldName;
    QString title; // empty: the field's display label
    Qt::Alignment titleAlignment = Qt::AlignLeft;
    QColor titleColor; // title background; invalid: the header's own
    QColor titleTextColor;
    QColor color; // cell background; invalid: the grid's own
    QColor textColor;
    Qt::Alignment alignment = {}; // cells; none: the field's alignment
    int width = 0;                // in characters; 0: from the field (and at least the title)
    bool readOnly = false;
    bool visible = true;
    QStringList pickList; // fixed values offered in a drop-down while editing

    GridColumn() = default;
    bool operator==(const GridColumn&) const = default;
    GridColumn(QString field, QString columnTitle = {}) : fieldName(std::move(field)), title(std::move(columnTitle)) {}
};

} // namespace controls
