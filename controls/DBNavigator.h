// The record navigator: ten buttons that move through, insert, delete, edit, save, cancel and re-read rows.
#pragma once

#include "controls/DataSource.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace controls {

// The buttons follow the dataset: first and prior are off at its beginning, next and last at its
// end, edit off while editing, post and cancel on only while editing, and everything off without
// an open dataset. After a button's action has gone through, clicked(button) is emitted; a rule's
// abort leaves silently, an engine error is reported through the data source, and neither emits.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    Q_ENUM(Button)
    static constexpr int buttonCount = 10;

    explicit DBNavigator(QWidget* parent = nullptr);

    // The navigator may be bound to another source at any time.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }

    void setHint(Button button, const QString& hint);
    QString hint(Button button) const;
    // Hints in button order.
    void setHints(const QStringList& hints);
    void setButtonVisible(Button button, bool visible);
    bool isButtonVisible(Button button) const;
    bool isButtonEnabled(Button button) const;
    QToolButton* button(Button button) const;
    void setFlat(bool flat);

    // Asked before deleting; without it, the row is deleted without a question.
    void setDeleteConfirmation(std::function<bool()> confirm) { m_confirmDelete = std::move(confirm); }

    // Carries out a button's action whether or not the button is shown or enabled (menu items use
    // it); true when it went through, and then clicked(button) has been emitted.
    bool doAction(Button button);

signals:
    void clicked(controls::DBNavigator::Button button);

private:
    void updateButtons();
    void updateSoon();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<QToolButton*> m_buttons;
    std::function<bool()> m_confirmDelete;
};

} // namespace controls
