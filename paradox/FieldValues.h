// A Paradox field's stored bytes as a value: text in Unicode, numbers, dates and times, logical
// values, memo text and blob bytes.
#pragma once

#include "paradox/ParadoxTable.h"

#include <QStringDecoder>
#include <QVariant>

namespace paradox {

class MemoFile;

// A value read from a record: null for an empty field; problem says why it could not be read.
struct SourceValue {
    QVariant value;
    QString problem;
};

// Decodes the fields of the records of one table.
class FieldValues {
public:
    // codePage: the table's (1252 for Windows-1252); memos may be absent (no .MB file).
    FieldValues(int codePage, MemoFile* memos);

    // The field's value in record. Text fields and memos become QString, integers qint64, numbers,
    // money and BCD double, dates QDate, times QTime, timestamps QDateTime, logical fields bool,
    // graphics, blobs and bytes QByteArray, kept byte for byte.
    SourceValue read(const ParadoxField& field, const QByteArray& record);

    QString text(const QByteArray& bytes);

private:
    QStringDecoder m_decoder;
    MemoFile* m_memos;
};

} // namespace paradox
