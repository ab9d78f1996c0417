// The doctor selection's password rule.
#include "schedule/DoctorPassword.h"

#include "engine/Dataset.h"

namespace schedule {

bool passwordAccepted(const engine::Dataset& doctors, const QString& passwordField, const QString& typed)
{
    // Closed or empty: refused even for empty typed text, so an empty password still needs a
    // doctor row.
    if (!doctors.isActive() || doctors.isEmpty())
        return false;
    return doctors.fieldByName(passwordField).asString() == typed;
}

} // namespace schedule
