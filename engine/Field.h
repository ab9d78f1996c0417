// One column of a dataset's current row, read and written as text, number, date or boolean.
#pragma once

#include "engine/FieldAttributes.h"
#include "engine/FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace engine {

class Dataset;

// A column computed from a key column of this dataset and a row of another dataset.
struct LookupSpec {
    QString keyField;           // in this dataset, e.g. "MEDICO"
    Dataset* dataset = nullptr; // e.g. the doctors table, with its filter
    QString lookupKeyField;     // e.g. "CODIGO"
    QString resultField;        // e.g. "NOME"
};

class Field {
public:
    Field(Dataset* dataset, int bufferIndex, QString name, FieldType type, int size);

    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; }
    Dataset* dataset() const { return m_dataset; }
    int bufferIndex() const { return m_bufferIndex; } // -1 for lookup fields

    FieldAttributes& attributes() { return m_attributes; }
    const FieldAttributes& attributes() const { return m_attributes; }
    QString displayLabel() const;
    bool isRequired() const { return m_attributes.required || m_notNull; }
    void setNotNull(bool notNull) { m_notNull = notNull; }
    bool isReadOnly() const;

    bool isLookup() const { return m_lookup.dataset != nullptr; }
    const LookupSpec& lookup() const { return m_lookup; }
    void setLookup(const LookupSpec& lookup) { m_lookup = lookup; }

    // Reading: null values read as empty text, 0, an invalid date or false.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QTime asTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;
    // The value as the display format shows it.
    QString displayText() const;

    // Writing: the dataset must be in edit or insert state. Text longer than the field is cut;
    // an integer out of range, or text that is not a value of the field's type, is an error.
    void setValue(const QVariant& value);
    void setAsString(const QString& text);
    void setAsInteger(qint64 value) { setValue(QVariant(qlonglong(value))); }
    void setAsFloat(double value) { setValue(QVariant(value)); }
    void setAsDateTime(const QDateTime& value) { setValue(QVariant(value)); }
    void setAsBoolean(bool value) { setValue(QVariant(value)); }
    void clear() { setValue(QVariant()); }

    // Converts a typed value to what this field holds (checks range, cuts text). Throws EngineError.
    QVariant fitted(const QVariant& value) const;
    // Parses text as a value of this field's type. Throws EngineError.
    QVariant parse(const QString& text) const;

private:
    Dataset* m_dataset;
    int m_bufferIndex;
    QString m_name;
    FieldType m_type;
    int m_size;
    bool m_notNull = false;
    FieldAttributes m_attributes;
    LookupSpec m_lookup;
};

// A typed value of a field type as Field::asString gives it: empty for null.
QString valueText(const QVariant& value, FieldType type);
// The text cut to at most `characters` whole characters (code points; a surrogate pair is never split).
QString cutToCharacters(const QString& text, int characters);
// Regional short-date text to a date: the locale's short format, then dd-mm-yyyy, dd/mm/yyyy,
// dd.mm.yyyy and yyyy-mm-dd; two-digit years are taken in 1930..2029. Invalid when none fits.
QDate parseRegionalDate(const QString& text);
// A date in the regional short format, always with four digits for the year.
QString regionalDateText(const QDate& date);
QDateTime parseRegionalDateTime(const QString& text);
// Formats as a field's display format does ("dd-mm-yyyy", "€ ###,###,##0.00", "hh:mm").
QString formatDateTime(const QDateTime& value, const QString& displayFormat);
QString formatNumber(double value, const QString& displayFormat);

} // namespace engine
