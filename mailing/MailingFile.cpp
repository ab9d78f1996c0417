// Writing the mailing export's file.
#include "mailing/MailingFile.h"

namespace mailing {

namespace {
constexpr qsizetype flushSize = 1 << 16;

// The byte of a character in Windows-1252 when it is one of Latin-1's or one of the 27 that Windows-1252
// puts in the place of Latin-1's C1 controls; -1 for any other, and for the substitute character, which
// goes out as a lost one.
int windows1252Byte(char16_t c)
{
    if (c == 0x1A)
        return -1;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (high[i] == c)
            return 0x80 + i;
    return -1;
}
} // namespace

MailingFile::MailingFile(const QString& path) : m_file(path), m_encoder("windows-1252")
{
}

bool MailingFile::create()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void MailingFile::append(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        if (const int byte = windows1252Byte(text[i].unicode()); byte >= 0) {
            m_pending += char(byte);
            ++i;
            continue;
        }
        // Any other character goes through the encoder, which gives the substitute character for one
        // Windows-1252 lacks: written as "?".
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = m_encoder.encode(text.mid(i, length));
        for (const char byte : bytes) {
            m_pending += byte == '\x1A' ? '?' : byte;
            m_lostCharacters = m_lostCharacters || byte == '\x1A';
        }
        i += length;
    }
}

// One line per patient, as spreadsheets and mail merges read the file: a line break inside a value
// (CR LF, LF or CR) is written as a space.
void MailingFile::appendOnOneLine(QStringView value)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\r' && value[i] != u'\n')
            continue;
        append(value.mid(from, i - from));
        append(u" ");
        if (value[i] == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    append(value.mid(from));
}

bool MailingFile::writeLine(const QStringList& values)
{
    for (const QString& value : values) {
        appendOnOneLine(value);
        append(u"\t");
    }
    append(u"\r\n");
    return m_pending.size() < flushSize || flush();
}

bool MailingFile::flush()
{
    const bool written = m_file.write(m_pending) == m_pending.size();
    m_pending.clear();
    return written;
}

bool MailingFile::finish()
{
    if (!flush()) {
        m_file.cancelWriting();
        return false;
    }
    return m_file.commit();
}

void MailingFile::discard()
{
    m_pending.clear();
    m_file.cancelWriting();
}

} // namespace mailing
