// Recording a chart mark or a finding as a row of the treatments table BDTR.
#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <optional>

namespace data {
class DataModule;
}

namespace chart {

class FindingsPalette;
class TreatmentPalette;

// The fields a chart writes into a new BDTR row.
struct MarkRow {
    int tooth = 0;     // DENTE, as two digits
    QString text;      // TRATAMENTO
    QPoint at;         // CX, CY
    qint32 colour = 0; // CC
    int radius = 0;    // CR: radius, or canal code of an endodontia mark
    int view = 0;      // CF
};

// The row of a treatment mark made on view 1..4 with the palette as it stands.
MarkRow treatmentMark(const TreatmentPalette& palette, int view, int tooth, QPoint at);
// The row of a finding made on view 5 or 6: the finding colour, always a disc of the shared size.
MarkRow findingMark(const FindingsPalette& palette, int view, int tooth, QPoint at);

class MarkRecorder {
public:
    explicit MarkRecorder(data::DataModule& dataModule);

    // The current patient's number; none while the patient table is empty or a new patient is
    // still being typed (it has no number yet).
    std::optional<qint64> currentPatient() const;

    // Appends (or, for the first-consultation chart, inserts at the current position) one row for the
    // current patient, stamped with the clock's moment, and posts it. A row that fails is cancelled,
    // so that no half-made row stays behind; the engine's error goes on to the caller.
    // False, with nothing written, when there is no current patient.
    bool write(const MarkRow& row, bool insertAtCurrent);

private:
    data::DataModule& m_dm;
};

} // namespace chart
