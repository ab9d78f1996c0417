// Text as typed or pasted into the boxes: control characters (a bell, a tab, a line break in a one-line
// box) would be stored and shown as boxes, so they never reach the text.
#pragma once

#include <QString>

class QLineEdit;

namespace controls {

// The text without control characters: tabs and line breaks become spaces (a memo keeps its line
// breaks), the others go.
QString withoutControlCharacters(const QString& text, bool keepLineBreaks = false);

// Takes them out of a one-line box's text as it arrives, the cursor staying after what was typed.
void dropControlCharacters(QLineEdit* box);

} // namespace controls
