// Describing the fields another workstation changed under a row being saved.
#include "data/ChangedElsewhere.h"

#include "engine/Connection.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"

using namespace Qt::StringLiterals;

namespace data {

namespace {

// A null value shows as "(vazio)". Date-times show only their date in regional form, so two values
// that differ only in time read the same.
QString shown(const engine::Field& field, const QVariant& value)
{
    if (value.isNull())
        return u"(vazio)"_s;
    switch (field.type()) {
    case engine::FieldType::Date: return engine::regionalDateText(value.toDate());
    case engine::FieldType::DateTime: return engine::regionalDateText(value.toDateTime().date());
    default: return value.toString();
    }
}

} // namespace

QString changedElsewhereText(const engine::Dataset& dataset, const engine::RowChangedElsewhere& conflict)
{
    QStringList lines;
    // Each change is matched to the dataset field with the same buffer index; a change that
    // matches no field gives no line.
    for (const engine::RowChangedElsewhere::Change& change : conflict.changes())
        for (const engine::Field* field : dataset.fields())
            if (field->bufferIndex() == change.bufferIndex)
                lines.append(u"%1: %2 (neste posto: %3)"_s.arg(
                    field->displayLabel(),
                    shown(*field, dataset.connection().backend().decode(change.stored, field->type())),
                    shown(*field, field->value())));
    return lines.join(u'\r');
}

} // namespace data
