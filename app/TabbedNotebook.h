// A notebook whose tabs stand in rows (five to a row), above a stack of pages.
#pragma once

#include <QWidget>

class QButtonGroup;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace app {

class TabbedNotebook : public QWidget {
    Q_OBJECT
public:
    explicit TabbedNotebook(int tabsPerRow = 5, QWidget* parent = nullptr);

    int addPage(const QString& caption, QWidget* page);
    // Puts another widget in a page's place; the old one is deleted.
    void replacePage(int index, QWidget* page);
    int count() const;
    QWidget* page(int index) const;
    QToolButton* tab(int index) const;
    QString caption(int index) const;
    int currentIndex() const;
    // Selects a page; pageChanged is emitted only when the page changes.
    void setCurrentIndex(int index);

signals:
    void pageChanged(int index);

private:
    void rebuildRows();

    int m_tabsPerRow;
    QVBoxLayout* m_rows;
    QButtonGroup* m_group;
    QStackedWidget* m_stack;
    QList<QToolButton*> m_tabs;
    QList<QWidget*> m_rowWidgets;
};

} // namespace app
