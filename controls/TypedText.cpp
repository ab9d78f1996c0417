// Keeping control characters out of typed and pasted text.
#include "controls/TypedText.h"

#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace controls {

// Removes control characters from text: line breaks become newlines or spaces, tabs become spaces,
// and the rest are dropped. dropControlCharacters cleans a line edit in place and keeps the cursor
// after the same characters.
QString withoutControlCharacters(const QString& text, bool keepLineBreaks)
{
    const auto isControl = [](QChar c) { return c.category() == QChar::Other_Control; };
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // "a\r\nb" keeps just the \n, giving "a b", or "a\nb" when breaks are kept.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one line break
        if (c == u'\n' || c == u'\r')
            clean += keepLineBreaks ? u'\n' : u' ';
        else if (c == u'\t')
            clean += u' ';
        else if (!isControl(c))
            clean += c;
    }
    return clean;
}

void dropControlCharacters(QLineEdit* box)
{
    const QString text = box->text();
    const QString clean = withoutControlCharacters(text);
    if (clean == text)
        return;
    // The cursor position is the length of the cleaned text left of the old cursor.
    const int after = int(withoutControlCharacters(text.left(box->cursorPosition())).size());
    box->setText(clean);
    box->setCursorPosition(after);
}

} // namespace controls
