// Building blocks of the patient record pages: bound boxes that report entering and leaving, strips, hints.
#pragma once

#include "controls/DBEdit.h"
#include "controls/FocusLook.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace controls {
class DBGrid;
class DBMemo;
class DataSource;
} // namespace controls

namespace app::pages {

// A stored colour (0x00BBGGRR) as a QColor.
QColor storedColour(quint32 bgr);

// The colour of the pages' header strips, 4227327 (0x4080FF).
inline constexpr quint32 StripColour = 4227327;

// A coloured strip with white bold text across the top of a panel.
QLabel* headerStrip(const QString& text, QWidget* parent);

// The hint of a control: shown as its tool tip and in the main window's status bar.
void setHint(QWidget* widget, const QString& hint);

// The white header memo above a page's grid, bound to a field of the grid's rows.
controls::DBMemo* headerMemo(controls::DataSource* source, const QString& field, const QString& hint, QWidget* parent);
// A page's editing grid: white cells, titles, row indicator, row and column lines, Tab between cells.
void setUpEditGrid(controls::DBGrid* grid, const QString& hint);

// A bound one-line box that tells when the user enters or leaves it. A menu, a pop-up or another
// window taking the focus for a while is neither.
class PageEdit : public controls::DBEdit {
    Q_OBJECT
public:
    using DBEdit::DBEdit;

signals:
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A bound box with its field, hint, letter case and look.
struct BoxField {
    QString field;
    QString hint;
    bool upper = false;
};
PageEdit* boundEdit(controls::DataSource* source, const BoxField& box, const controls::Look& look, QWidget* parent);

} // namespace app::pages
