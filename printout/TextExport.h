// The text files of a patient: the clinical file, the treatments of each chart, the treatment plan.
#pragma once

#include <QString>
#include <optional>

namespace data {
class DataModule;
}

namespace printout {

// The clinical file's first line (the 49 names) and the current patient's record, unended.
QString clinicalFileText(data::DataModule& dm);
// The header line and a line for each of the current patient's treatments of a chart view (0 for
// those made outside the charts), in the treatment table's order. Leaves the table unfiltered.
QString treatmentFileText(data::DataModule& dm, int view);
QString planFileText(data::DataModule& dm);

// Writes text to a file in Windows-1252 (lines already end in CR LF), replacing it. The error
// when it cannot be written.
std::optional<QString> writeWindowsText(const QString& path, const QString& text);

// The clinical file to clinicalFile, then beside it the seven treatment files and the plan file.
// The error of the first file that cannot be written (those written before stay).
std::optional<QString> exportPatientTexts(data::DataModule& dm, const QString& clinicalFile);

// The treatment file of each chart view, in the order they are written.
struct TreatmentFile {
    int view;
    const char* name;
};
extern const TreatmentFile TreatmentFiles[7];

} // namespace printout
