// One Paradox table file (.DB) read through pxlib: its header, its fields and its records as stored bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace paradox {

// Paradox field types, as the table header numbers them.
enum class ParadoxType : unsigned char {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct ParadoxField {
    QString name;
    ParadoxType type = ParadoxType::Alpha;
    int length = 0;   // bytes in the record
    int decimals = 0; // digits after the point of a BCD field
    int offset = 0;   // where the field starts in the record
};

// The file could not be opened as a Paradox table; the message says why, in the user's terms.
class ParadoxError : public std::exception {
public:
    explicit ParadoxError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

class ParadoxTable {
public:
    // Opens the table read-only. Throws ParadoxError for a file that is not a Paradox table.
    explicit ParadoxTable(const QString& path);
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable&) = delete;
    ParadoxTable& operator=(const ParadoxTable&) = delete;

    const QString& path() const { return m_path; }
    const QList<ParadoxField>& fields() const { return m_fields; }
    int recordCount() const;       // as the header counts them
    int recordSize() const;        // bytes of one record
    int codePage() const;          // the Windows or DOS code page of its text (1252, 850...)
    int keyFieldCount() const;     // the first fields that make up the primary key
    qint64 lastAutoNumber() const; // the last number the table's autoinc field gave, deleted rows included
    bool isEncrypted() const;
    // Whether password is the one the table was encrypted with.
    bool acceptsPassword(const QString& password) const;

    // Reads the record at position (0-based) into record, resized to recordSize(). False when the
    // record cannot be reached (a damaged block); takeMessages() then says why.
    bool readRecord(int position, QByteArray& record);
    // The messages pxlib gave since the last call, joined.
    QString takeMessages();

    // The checksum pxlib stores in the header of a table encrypted with password (low 32 bits).
    static quint32 passwordChecksum(const QString& password);

private:
    QString m_path;
    struct Document;
    std::unique_ptr<Document> m_doc;
    QList<ParadoxField> m_fields;
};

} // namespace paradox
