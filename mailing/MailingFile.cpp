// Writing the mailing export's file.
#include "mailing/MailingFile.h"

using namespace Qt::StringLiterals;

namespace mailing {

namespace {
constexpr qsizetype flushSize = 1 << 16;

// One line per patient, as spreadsheets and mail merges read the file: a line break inside a value
// (CR LF, LF or CR) is written as a space.
QString onOneLine(const QString& value)
{
    if (!value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString line = value;
    line.replace(u"\r\n"_s, u" "_s);
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}
} // namespace

MailingFile::MailingFile(const QString& path) : m_file(path), m_encoder("windows-1252")
{
}

bool MailingFile::create()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool MailingFile::writeLine(const QStringList& values)
{
    m_line.clear();
    for (const QString& value : values) {
        m_line += onOneLine(value);
        m_line += u'\t';
    }
    m_line += u"\r\n"_s;
    QByteArray bytes = m_encoder.encode(m_line);
    // A character Windows-1252 lacks comes out as the substitute character: write "?" instead.
    if (bytes.contains('\x1A')) {
        bytes.replace('\x1A', '?');
        m_lostCharacters = true;
    }
    m_pending += bytes;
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
