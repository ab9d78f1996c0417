// Reading a Paradox table's header and records through pxlib.
#include "paradox/ParadoxTable.h"

#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <cstdio>

extern "C" {
#include <paradox.h>
}

using namespace Qt::StringLiterals;

namespace paradox {

namespace {

// pxlib reports through a handler; the messages are kept for the report instead of going to stderr.
void keepMessage(pxdoc_t*, int, const char* message, void* data)
{
    // data is the QStringList passed as the last argument of PX_new3. Only the first 20 messages
    // are kept, so a table that produces many messages does not grow the list without limit.
    auto* messages = static_cast<QStringList*>(data);
    if (messages->size() < 20)
        messages->append(QString::fromLocal8Bit(message).trimmed());
}

// The password reaches pxlib as bytes, so it is encoded in the same code page that field names are
// decoded from.
QByteArray windows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(text);
}

} // namespace

// Owns the pxlib handle. Because m_doc is built in the member initializer, a constructor that
// throws after PX_new3 still closes and deletes the handle.
struct ParadoxTable::Document {
    pxdoc_t* doc = nullptr;
    QStringList messages;
    ~Document()
    {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
};

ParadoxTable::ParadoxTable(const QString& path) : m_path(path), m_doc(std::make_unique<Document>())
{
    // Checked before pxlib is involved, so a missing file gets its own message rather than
    // pxlib's.
    if (!QFile::exists(path))
        throw ParadoxError(u"O ficheiro «%1» não existe."_s.arg(path));
    // Handing m_doc->messages to the handler lets the open failure below quote what pxlib said.
    m_doc->doc = PX_new3(keepMessage, nullptr, nullptr, nullptr, &m_doc->messages);
    if (!m_doc->doc)
        throw ParadoxError(u"Sem memória para abrir «%1»."_s.arg(path));
    PX_set_parameter(m_doc->doc, "warning", "false");
    if (PX_open_file(m_doc->doc, QFile::encodeName(path).constData()) < 0)
        throw ParadoxError(u"O ficheiro «%1» não é uma tabela Paradox que se possa ler (%2)."_s.arg(
            path, m_doc->messages.join(u"; "_s)));
    const pxhead_t* head = m_doc->doc->px_head;
    // Only the two data-file types are accepted; any other header type is refused with the index
    // message.
    if (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)
        throw ParadoxError(u"O ficheiro «%1» é um índice Paradox, não uma tabela."_s.arg(path));
    // Offsets add up field lengths in header order. For example, Alpha 10, Short 2 and Long 4
    // start at offsets 0, 10 and 12.
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& f = head->px_fields[i];
        ParadoxField field;
        // Names are always decoded as windows-1252, whatever codePage() reports.
        field.name = QStringDecoder("windows-1252").decode(QByteArray(f.px_fname));
        // The unsigned cast keeps a type byte above 0x7F from sign-extending. A byte outside the
        // enum is kept as stored.
        field.type = ParadoxType(static_cast<unsigned char>(f.px_ftype));
        field.length = f.px_flen;
        field.decimals = f.px_fdc;
        field.offset = offset;
        offset += f.px_flen;
        m_fields.append(field);
    }
    // Clears what opening produced, so the first takeMessages() reports only what reading records
    // caused.
    m_doc->messages.clear();
}

ParadoxTable::~ParadoxTable() = default;

// These getters read the header pxlib parsed when the table was opened; doc is non-null once the
// constructor returns.
int ParadoxTable::recordCount() const
{
    return m_doc->doc->px_head->px_numrecords;
}

int ParadoxTable::recordSize() const
{
    return m_doc->doc->px_head->px_recordsize;
}

int ParadoxTable::codePage() const
{
    return m_doc->doc->px_head->px_doscodepage;
}

int ParadoxTable::keyFieldCount() const
{
    return m_doc->doc->px_head->px_primarykeyfields;
}

qint64 ParadoxTable::lastAutoNumber() const
{
    return m_doc->doc->px_head->px_autoinc;
}

bool ParadoxTable::isEncrypted() const
{
    return m_doc->doc->px_head->px_encryption != 0;
}

bool ParadoxTable::acceptsPassword(const QString& password) const
{
    // A table that is not encrypted accepts any password. Otherwise the header value, cut to 32
    // bits, must equal the checksum of a throw-away table given the same password.
    return !isEncrypted() || passwordChecksum(password) == quint32(m_doc->doc->px_head->px_encryption);
}

bool ParadoxTable::readRecord(int position, QByteArray& record)
{
    // Resized on every call so that PX_get_record2 has recordSize() bytes to write into, even when
    // the caller reuses one buffer.
    record.resize(recordSize());
    int deleted = 0;
    pxdatablockinfo_t block{};
    // The deleted flag is not looked at. A pxlib failure returns false, and its message is already
    // in messages through keepMessage.
    if (!PX_get_record2(m_doc->doc, position, record.data(), &deleted, &block))
        return false;
    // A block whose header counts more records than it can hold is damaged: what pxlib reads from it
    // (and from the blocks it hides) is not the table's.
    const pxhead_t* head = m_doc->doc->px_head;
    // For example, px_maxtablesize 4 and record size 100 give (4096 - 6) / 100 = 40. A block
    // claiming 0 or 41 records is refused. max(1, ...) keeps a zero record size from dividing by
    // zero.
    const int capacity = (head->px_maxtablesize * 1024 - 6) / std::max(1, head->px_recordsize);
    if (block.numrecords < 1 || block.numrecords > capacity) {
        // Appended beside pxlib's own messages, so takeMessages() reports both in the order they
        // arose.
        m_doc->messages.append(u"o bloco n.º %1 diz ter %2 registos, onde só cabem %3"_s.arg(block.number)
                                   .arg(block.numrecords)
                                   .arg(capacity));
        return false;
    }
    return true;
}

QString ParadoxTable::takeMessages()
{
    // Joined and cleared, so each message is reported once.
    const QString text = m_doc->messages.join(u"; "_s);
    m_doc->messages.clear();
    return text;
}

// pxlib computes the checksum when a password is set on a table being written: a throw-away table in
// a temporary file gives it without reaching into pxlib's internals.
quint32 ParadoxTable::passwordChecksum(const QString& password)
{
    // 0 is what an unencrypted header holds, so an empty password never matches an encrypted
    // table.
    if (password.isEmpty())
        return 0;
    QStringList messages;
    pxdoc_t* doc = PX_new3(keepMessage, nullptr, nullptr, nullptr, &messages);
    // std::tmpfile gives an anonymous file that is removed when it is closed.
    FILE* file = std::tmpfile();
    quint32 checksum = 0;
    if (doc && file) {
        // One two-byte Short field named x is enough for pxlib to create a table and accept a
        // password.
        auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t), "password probe field"));
        fields[0].px_fname = PX_strdup(doc, "x");
        fields[0].px_ftype = pxfShort;
        fields[0].px_flen = 2;
        fields[0].px_fdc = 0;
        // The checksum is read only when both creation and the password succeed. Otherwise 0 is
        // returned, which matches no encrypted table.
        if (PX_create_fp(doc, fields, 1, file, pxfFileTypNonIndexDB) == 0
            && PX_set_parameter(doc, "password", windows1252(password).constData()) == 0)
            checksum = quint32(doc->px_head->px_encryption);
    }
    if (doc) {
        // The document is closed before the file it was created on.
        PX_close(doc);
        PX_delete(doc);
    }
    if (file)
        std::fclose(file);
    return checksum;
}

} // namespace paradox
