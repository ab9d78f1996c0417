// The bound choice group: one radio button per item, laid out in columns.
#include "controls/DBRadioGroup.h"

#include "engine/EngineError.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace controls {

DBRadioGroup::DBRadioGroup(QWidget* parent) : DBRadioGroup(QString(), parent)
{
}

DBRadioGroup::DBRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_link(this, [this] { refresh(); }), m_group(new QButtonGroup(this)),
      m_layout(new QGridLayout(this))
{
    m_group->setExclusive(true);
    // idClicked fires only on user clicks, not on the setChecked calls in refresh, so showing a
    // value never writes it back.
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::chosen);
}

void DBRadioGroup::setItems(const QStringList& captions, const QStringList& values)
{
    // Button ids equal caption positions, and chosen uses them to index m_values.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // A values list shorter than the captions leaves the later items without a value; chosen
    // checks the range and writes nothing for them.
    m_values = values.isEmpty() ? captions : values;
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], this);
        m_group->addButton(button, i);
        m_buttons.append(button);
    }
    layOut();
    refresh();
}

void DBRadioGroup::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    layOut();
}

void DBRadioGroup::layOut()
{
    // rows is the ceiling of buttons divided by columns, and the grid fills column by column. For
    // example, 5 buttons in 2 columns gives 3 rows, and button 3 goes to row 0, column 1.
    const int rows = (int(m_buttons.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_layout->addWidget(m_buttons[i], i % std::max(rows, 1), i / std::max(rows, 1));
}

QRadioButton* DBRadioGroup::button(int index) const
{
    return m_buttons.value(index);
}

int DBRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void DBRadioGroup::refresh()
{
    int index = -1;
    if (const engine::Field* current = m_link.field()) {
        try {
            // indexOf gives -1 for a value not in the list. A field that cannot be read as text is
            // also shown with no item chosen.
            index = int(m_values.indexOf(current->asString()));
        } catch (const engine::EngineError&) {
            index = -1;
        }
    }
    // An exclusive group cannot clear its last choice; it is let go for a moment.
    m_group->setExclusive(false);
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    m_group->setExclusive(true);
}

void DBRadioGroup::chosen(int index)
{
    // The write runs only if every earlier check passes. Otherwise the checked button is set back
    // from the field.
    const bool written = !m_readOnly && m_link.canModify() && index >= 0 && index < m_values.size()
                         && m_link.write([&](engine::Field& field) { field.setAsString(m_values[index]); });
    if (!written)
        refresh();
}

} // namespace controls
