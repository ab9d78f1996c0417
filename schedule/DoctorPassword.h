// The doctor selection's password rule, shared by the agenda and the task manager.
#pragma once

#include <QString>

namespace engine {
class Dataset;
}

namespace schedule {

// True when the list stands on a doctor and the typed text is that doctor's password, exactly:
// same characters, same case; an empty text matches an empty password.
bool passwordAccepted(const engine::Dataset& doctors, const QString& passwordField, const QString& typed);

} // namespace schedule
