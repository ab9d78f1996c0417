// The bound caption.
#include "controls/DBText.h"

#include "controls/FieldText.h"

namespace controls {

DBText::DBText(QWidget* parent) : QLabel(parent), m_link(this, [this] { refresh(); })
{
    // Plain-text format shows field content literally, never as rich text.
    setTextFormat(Qt::PlainText);
}

void DBText::refresh()
{
    setText(currentDisplayText(m_link.field()));
}

} // namespace controls
