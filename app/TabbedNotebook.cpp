// Rows of tabs over stacked pages, in fixed places.
#include "app/TabbedNotebook.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace app {

// Each tab button's id in the group equals its page's stack index, so idClicked maps straight to
// setCurrentIndex.
TabbedNotebook::TabbedNotebook(int tabsPerRow, QWidget* parent)
    : QWidget(parent), m_tabsPerRow(tabsPerRow), m_group(new QButtonGroup(this)), m_stack(new QStackedWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
    m_stack->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_stack, 1);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { setCurrentIndex(id); });
}

// The page's stack index becomes the tab's id and is returned. The first page's tab starts
// checked, matching the stack, which shows index 0. Every addition rebuilds all rows.
int TabbedNotebook::addPage(const QString& caption, QWidget* page)
{
    const int index = m_stack->addWidget(page);
    auto* tab = new QToolButton(this);
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setAutoRaise(false);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tab->setStyleSheet(u"QToolButton { padding: 3px 10px; border: 1px solid #9a9a9a; border-bottom: none;"
                       " border-top-left-radius: 4px; border-top-right-radius: 4px; background: #e4e4e4; }"
                       "QToolButton:checked { background: palette(window); font-weight: bold; }"_s);
    m_group->addButton(tab, index);
    m_tabs.append(tab);
    if (index == 0)
        tab->setChecked(true);
    rebuildRows();
    return index;
}

// Inserting at index pushes the old page to index+1 before it is removed and deleted. The tab and
// caption stay. The current page is set again because removing the current widget moves the stack
// to another one. No pageChanged is emitted.
void TabbedNotebook::replacePage(int index, QWidget* page)
{
    QWidget* old = m_stack->widget(index);
    const bool current = m_stack->currentIndex() == index;
    m_stack->insertWidget(index, page);
    m_stack->removeWidget(old);
    delete old;
    if (current)
        m_stack->setCurrentIndex(index);
}

int TabbedNotebook::count() const
{
    return m_stack->count();
}

QWidget* TabbedNotebook::page(int index) const
{
    return m_stack->widget(index);
}

QToolButton* TabbedNotebook::tab(int index) const
{
    // An out-of-range index gives nullptr.
    return m_tabs.value(index);
}

QString TabbedNotebook::caption(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs[index]->text() : QString();
}

int TabbedNotebook::currentIndex() const
{
    return m_stack->currentIndex();
}

// Out-of-range indexes are ignored. The tab is checked even when the page is already current, so a
// call from code keeps the tab row in step. pageChanged fires only on an actual change.
void TabbedNotebook::setCurrentIndex(int index)
{
    if (index < 0 || index >= count())
        return;
    m_tabs[index]->setChecked(true);
    if (index == m_stack->currentIndex())
        return;
    m_stack->setCurrentIndex(index);
    emit pageChanged(index);
}

void TabbedNotebook::rebuildRows()
{
    // The rows stay where they are whichever tab is chosen, so that a click never moves a tab from
    // under the pointer; the first row is on top, slightly indented.
    for (QWidget* row : std::as_const(m_rowWidgets)) {
        // Tabs are moved back to the notebook before the row is deleted, otherwise deleting the
        // row would delete its buttons too.
        m_rows->removeWidget(row);
        for (QToolButton* tab : std::as_const(m_tabs))
            if (tab->parentWidget() == row)
                tab->setParent(this);
        delete row;
    }
    m_rowWidgets.clear();
    // Ceiling division: 9 tabs at 4 per row give 3 rows holding 4, 4 and 1.
    const int rowCount = (int(m_tabs.size()) + m_tabsPerRow - 1) / m_tabsPerRow;
    for (int r = 0; r < rowCount; ++r) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        // Every row but the last is indented 8 pixels; the last row, nearest the pages, sits
        // flush.
        layout->setContentsMargins(r == rowCount - 1 ? 0 : 8, 0, 0, 0);
        layout->setSpacing(1);
        for (int i = r * m_tabsPerRow; i < std::min(int(m_tabs.size()), (r + 1) * m_tabsPerRow); ++i) {
            m_tabs[i]->setParent(row);
            layout->addWidget(m_tabs[i]);
            // setParent leaves a widget hidden, so each tab must be shown again after moving into
            // its row.
            m_tabs[i]->show();
        }
        m_rows->addWidget(row);
        m_rowWidgets.append(row);
    }
}

} // namespace app
