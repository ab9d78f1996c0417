// Writes Paradox tables for tests and benchmarks: records through pxlib, memo and picture values into
// a .MB file of our own.
#pragma once

#include "paradox/ParadoxTable.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

typedef struct px_doc pxdoc_t;

// pxlib (0.6.8) writes the .DB file well but not the .MB: it stores every memo with the same broken
// pointer and leaves pictures out. Values of memo, graphic and blob fields are therefore written here
// by hand, as the format lays them out (see paradox/MemoFile.h): the start of a memo in the record,
// the rest in a block of its own (type 2) or, when short, in a shared block (type 3), one per value.
class ParadoxWriter {
public:
    struct Field {
        QString name;
        paradox::ParadoxType type;
        int length = 0; // bytes in the record; for a BCD field the digits after the point
    };

    // A table at path (NAME.DB; its memos in NAME.MB), the first keyFields fields its primary key,
    // encrypted with password when one is given.
    ParadoxWriter(const QString& path, const QList<Field>& fields, int keyFields = 0, const QString& password = {});
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter&) = delete;
    ParadoxWriter& operator=(const ParadoxWriter&) = delete;

    // One record: a value per field, null for an empty one. Text as QString (written in Windows-1252),
    // integers, double, QDate, QTime, QDateTime, bool, and QByteArray for pictures and blobs.
    void append(const QVariantList& values);
    // The next record's blob field points past the end of the .MB file.
    void pointPastEnd(int field) { m_danglingField = field; }
    // The number the header says the autoinc field gave last (rows since deleted included).
    void setLastAutoNumber(qint64 number) { m_lastAutoNumber = number; }
    // Writes the headers and closes both files.
    void close();

    // Overwrites bytes of a data block's header (block is 1-based): next block, previous block, and
    // the size of the records after the first, 2 bytes each.
    static void damageBlock(const QString& path, int block, int offset, const QByteArray& bytes);

private:
    QByteArray blobPointer(const QByteArray& value, int length);

    QString m_path;
    QList<Field> m_fields;
    int m_keyFields = 0;
    pxdoc_t* m_doc = nullptr;
    QFile m_memo;
    qint64 m_lastAutoNumber = 0;
    int m_danglingField = -1;
    int m_recordSize = 0;
};
