// Edit masks of the fields ("####-###;0;_"): the input mask a box uses, and the text that is stored.
#pragma once

#include <QString>

namespace controls {

// A field's edit mask has up to three parts separated by ';': the pattern, whether literal
// characters are stored ("1") or not ("0"), and the character shown for a blank position.
// Pattern characters: 0 digit, 9 optional digit, # optional digit or sign, L/l letter, A/a letter
// or digit, C/c any character (capitals required); > and < turn what follows to upper or lower
// case, <> stops that; \ makes the next character a literal; anything else is a literal.
class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& fieldMask);

    bool isEmpty() const { return m_pattern.isEmpty(); }
    bool storesLiterals() const { return m_storeLiterals; }
    QChar blank() const { return m_blank; }
    // The same mask for QLineEdit::setInputMask.
    QString inputMask() const;
    // The value to store from what a masked box shows (its displayText): the characters typed,
    // blanks dropped, literals kept only when the mask stores them.
    QString stored(const QString& shown) const;
    // How a stored value is shown: literals put back between the characters.
    QString shown(const QString& stored) const;

private:
    struct Position {
        QChar character;
        bool literal;
    };
    QList<Position> positions() const;

    QString m_pattern;
    bool m_storeLiterals = true;
    QChar m_blank = u'_';
};

} // namespace controls
