// Builds the content of a mark row from the palettes and writes it to BDTR for the current patient.
#include "chart/MarkRecorder.h"

#include "chart/ChartTypes.h"
#include "chart/FindingsPalette.h"
#include "chart/TreatmentPalette.h"
#include "data/DataModule.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace chart {

// Builds the content of a BDTR row from the state of a treatment or findings palette, then writes
// it for the current patient. treatmentMark and findingMark only read their palette and return a
// MarkRow; MarkRecorder::write finds the patient's NF, opens a new row, fills every field from the
// MarkRow and posts it. The palette state at the moment of the press decides colour, text and
// radius, so a row should be built right when the mark is made and passed to write right away.
MarkRow treatmentMark(const TreatmentPalette& palette, int view, int tooth, QPoint at)
{
    MarkRow row;
    row.tooth = tooth;
    row.text = treatmentText(palette.colour(), palette.kindIndex());
    row.at = at;
    row.colour = palette.colour();
    // Only the checked top item decides whether this is an endodontia mark.
    const auto canal = palette.checkedCanalCode();
    // When endodontics is checked but no canal is checked, the palette radius is stored, so the
    // row becomes an ordinary disc.
    row.radius = palette.isEndodonticsChecked() && canal ? *canal : palette.radius();
    row.view = view;
    return row;
}

MarkRow findingMark(const FindingsPalette& palette, int view, int tooth, QPoint at)
{
    MarkRow row;
    row.tooth = tooth;
    row.text = findingText(palette.colour());
    row.at = at;
    row.colour = palette.colour();
    // A finding takes its size from the treatment palette the findings palette holds, so both
    // palettes draw at one size.
    row.radius = palette.treatments().radius();
    row.view = view;
    return row;
}

MarkRecorder::MarkRecorder(data::DataModule& dataModule) : m_dm(dataModule)
{
}

std::optional<qint64> MarkRecorder::currentPatient() const
{
    engine::Table& patients = m_dm.patients;
    // A patient in Insert state has not been posted yet and has no NF, so nothing may be attached
    // to it.
    if (!patients.isActive() || patients.isEmpty() || patients.state() == engine::DatasetState::Insert)
        return std::nullopt;
    const engine::Field& nf = patients.fieldByName(u"NF"_s);
    // A posted patient whose NF is still null is also refused, so NFTR is never written empty.
    if (nf.isNull())
        return std::nullopt;
    return nf.asInteger();
}

bool MarkRecorder::write(const MarkRow& row, bool insertAtCurrent)
{
    const auto patient = currentPatient();
    if (!patient)
        return false;
    engine::Table& t = m_dm.treatments;
    // Insert places the new row at the cursor of the treatments table, while append adds it at the
    // end; the chosen mode only changes where the row sits before posting.
    if (insertAtCurrent)
        t.insert();
    else
        t.append();
    try {
        t.fieldByName(u"DENTE"_s).setAsString(QString::number(row.tooth));
        t.fieldByName(u"NFTR"_s).setAsInteger(*patient);
        // The date comes from the data module's clock, so every row carries the moment of the
        // write, not the moment of the press.
        t.fieldByName(u"DATA"_s).setAsDateTime(m_dm.clock().now());
        t.fieldByName(u"TRATAMENTO"_s).setAsString(row.text);
        t.fieldByName(u"honor"_s).setAsFloat(0);
        t.fieldByName(u"CX"_s).setAsInteger(row.at.x());
        t.fieldByName(u"CY"_s).setAsInteger(row.at.y());
        t.fieldByName(u"CC"_s).setAsInteger(row.colour);
        t.fieldByName(u"CR"_s).setAsInteger(row.radius);
        t.fieldByName(u"CF"_s).setAsInteger(row.view);
        t.post();
    } catch (...) {
        // The row is cancelled only while it is still being edited; an error thrown after the
        // table has left editing has nothing to cancel.
        if (t.isEditing())
            t.cancel();
        throw;
    }
    return true;
}

} // namespace chart
