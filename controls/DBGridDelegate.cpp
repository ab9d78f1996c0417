// Grid cells: lines drawn per option, text cells edited in a masked line, lookup cells in a list.
#include "controls/DBGridDelegate.h"

#include "controls/DatasetTableModel.h"
#include "controls/EditMask.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

namespace controls {

DBGridDelegate::DBGridDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

// Returns null when the index comes from a model that is not a DatasetTableModel. createEditor
// then falls back to the default editor, and editorValue stores a masked line's raw text.
const DatasetTableModel* DBGridDelegate::tableModel(const QModelIndex& index)
{
    return qobject_cast<const DatasetTableModel*>(index.model());
}

void DBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The lines are drawn after the default painting, so they lie over the cell's background and
    // selection.
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_rowLines && !m_columnLines)
        return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    // Each cell draws only its own bottom and right edges, so the lines of neighbouring cells join
    // into one grid line between them.
    const QRect r = option.rect;
    if (m_rowLines)
        painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (m_columnLines)
        painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const DatasetTableModel* model = tableModel(index);
    if (!model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    // A column with choices gets a drop-down. An empty pick list means the choices come from a
    // lookup, so the box is not editable and only listed keys can be chosen. With a pick list,
    // text may also be typed.
    if (model->hasChoices(index.column())) {
        auto* combo = new QComboBox(parent);
        const bool lookup = model->column(index.column()).pickList.isEmpty();
        combo->setEditable(!lookup);
        combo->setFrame(false);
        // Each item shows its text and carries its key as item data, which setEditorData and
        // editorValue match against.
        for (const auto& [key, text] : model->choices(index.column()))
            combo->addItem(text, key);
        // A pick from the list is written at once, as a typed value is when the cell is left.
        connect(combo, &QComboBox::activated, this,
                [this, combo] { emit const_cast<DBGridDelegate*>(this)->commitData(combo); });
        return combo;
    }
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    // A mask from the model takes precedence. Only without a mask does a string field of positive
    // size cap the length: a size of 10 allows 10 characters.
    const QString mask = model->inputMask(index.column());
    if (!mask.isEmpty())
        line->setInputMask(mask);
    else if (const engine::Field* field = model->fieldAt(index.column());
             field && field->type() == engine::FieldType::String && field->size() > 0)
        line->setMaxLength(field->size());
    return line;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QVariant key = index.data(DatasetTableModel::KeyRole);
        // Keys are compared as strings. A null key matches no item, which leaves the index at -1
        // and shows no item.
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (!key.isNull() && combo->itemData(i).toString() == key.toString())
                found = i;
        combo->setCurrentIndex(found);
        // A pick-list box shows the cell's own text, which may not be one of the items.
        if (combo->isEditable())
            combo->setEditText(index.data(Qt::EditRole).toString());
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

std::pair<QVariant, int> DBGridDelegate::editorValue(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // An editable box yields typed text under EditRole. A fixed list yields the picked key
        // under KeyRole, or the cell's current key when nothing is picked, so the write sends back
        // what the cell already holds.
        if (combo->isEditable())
            return {combo->currentText(), int(Qt::EditRole)};
        if (combo->currentIndex() < 0)
            return {index.data(DatasetTableModel::KeyRole), int(DatasetTableModel::KeyRole)};
        return {combo->currentData(), int(DatasetTableModel::KeyRole)};
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Without a mask the text is taken as is. With one, the displayed text, mask literals
        // included, is turned into its stored form by the field's EditMask.
        if (line->inputMask().isEmpty())
            return {line->text(), int(Qt::EditRole)};
        const DatasetTableModel* model = tableModel(index);
        const engine::Field* field = model ? model->fieldAt(index.column()) : nullptr;
        const QString stored =
            field ? EditMask(field->attributes().editMask).stored(line->displayText()) : line->text();
        return {stored, int(Qt::EditRole)};
    }
    // Any other kind of editor yields a null value under EditRole.
    return {QVariant(), int(Qt::EditRole)};
}

void DBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto [value, role] = editorValue(editor, index);
    // Records a refused write so that it can be read through lastWriteFailed() after a commit. The
    // flag is mutable because this override is const.
    m_lastWriteFailed = !model->setData(index, value, role);
}

} // namespace controls
