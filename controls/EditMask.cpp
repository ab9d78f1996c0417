// Translation of field edit masks to input masks, and the stored and shown forms of masked text.
#include "controls/EditMask.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace controls {

namespace {

// Field mask character to input mask character.
QChar inputMaskCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'0': return u'9';
    case u'9': return u'0';
    case u'#': return u'0'; // a digit; a sign here would swallow a typed separator
    case u'L': return u'A';
    case u'l': return u'a';
    case u'A': return u'N';
    case u'a': return u'n';
    case u'C': return u'X';
    case u'c': return u'x';
    default: return QChar();
    }
}

bool isCaseMark(QChar c)
{
    return c == u'>' || c == u'<' || c == u'!';
}

// Characters an input mask reads as commands; as literals they need a backslash.
bool isInputMaskSpecial(QChar c)
{
    return u"AaNnXx90Dd#HhBb><!{}[]\\"_s.contains(c);
}

} // namespace

EditMask::EditMask(const QString& fieldMask)
{
    const QStringList parts = fieldMask.split(u';');
    m_pattern = parts.value(0);
    if (parts.size() > 1)
        m_storeLiterals = parts[1].trimmed() != u"0"_s;
    if (parts.size() > 2 && !parts[2].isEmpty())
        m_blank = parts[2][0];
}

QList<EditMask::Position> EditMask::positions() const
{
    QList<Position> result;
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        const QChar c = m_pattern[i];
        if (c == u'\\' && i + 1 < m_pattern.size())
            result.append({m_pattern[++i], true});
        else if (!inputMaskCharacter(c).isNull())
            result.append({c, false});
        else if (!isCaseMark(c))
            result.append({c, true});
    }
    return result;
}

QString EditMask::inputMask() const
{
    if (isEmpty())
        return QString();
    QString mask;
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        const QChar c = m_pattern[i];
        if (c == u'\\' && i + 1 < m_pattern.size()) {
            mask += u'\\';
            mask += m_pattern[++i];
        } else if (c == u'!') {
            continue; // trimming of blanks: the stored text drops them anyway
        } else if (isCaseMark(c)) {
            mask += c;
        } else if (const QChar input = inputMaskCharacter(c); !input.isNull()) {
            mask += input;
        } else {
            if (isInputMaskSpecial(c))
                mask += u'\\';
            mask += c;
        }
    }
    return mask + u';' + m_blank;
}

QString EditMask::stored(const QString& shown) const
{
    if (isEmpty())
        return shown;
    const QList<Position> layout = positions();
    QString result;
    bool typed = false;
    for (qsizetype i = 0; i < layout.size() && i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (layout[i].literal) {
            if (m_storeLiterals)
                result += c;
        } else if (c != m_blank && c != u' ') {
            result += c;
            typed = true;
        }
    }
    // Literals alone are no value.
    return typed ? result : QString();
}

QString EditMask::shown(const QString& stored) const
{
    if (isEmpty() || m_storeLiterals || stored.isEmpty())
        return stored;
    QString result;
    qsizetype next = 0;
    for (const Position& position : positions()) {
        if (position.literal) {
            result += position.character;
        } else {
            if (next >= stored.size())
                break;
            result += stored[next++];
        }
    }
    return result + stored.mid(next);
}

} // namespace controls
