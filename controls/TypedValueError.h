// The message for a value typed into a control that its field refuses, in the user's terms.
#pragma once

#include <QString>

class QWidget;

namespace engine {
class Field;
}

namespace controls {

// Names what the user sees (the control's caption) and says what is expected there, e.g.
// "«abc» não é válido em «% Utente»: escreva um número inteiro."
QString typedValueError(const engine::Field& field, const QString& typed, const QString& caption);

// The caption the user reads for a control: the label that names it, else its hint, else the
// field's label.
QString controlCaption(const QWidget& control, const engine::Field* field);

} // namespace controls
