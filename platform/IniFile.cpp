// Reading and rewriting of a Windows-style settings file, line by line.
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The section a line opens, or a null string when it opens none.
QString sectionOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QString& line, const QString& key)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals >= 0 && !line.trimmed().startsWith(u';')
           && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

QString decode(const QByteArray& bytes)
{
    // A file this class wrote in UTF-8, or one another program wrote so, reads as UTF-8; anything else
    // is Windows-1252, which every byte sequence is.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    return ansi.decode(bytes);
}

QByteArray encode(const QString& text)
{
    // Windows-1252, unless a character is missing there or the bytes would read back as other text
    // ("Ã©" in Windows-1252 is "é" in UTF-8): then UTF-8, which reads back as written.
    QStringEncoder ansi("windows-1252");
    QByteArray bytes = ansi.encode(text);
    if (!ansi.hasError() && decode(bytes) == text)
        return bytes;
    return text.toUtf8();
}

// A value goes on one line: a line break inside it would start a new key.
QString oneLine(QString value)
{
    value.replace(u"\r\n"_s, u" "_s);
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
}

QStringList IniFile::readLines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = decode(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    bool inSection = false;
    for (const QString& line : readLines()) {
        const QString opened = sectionOf(line);
        if (!opened.isNull())
            inSection = opened.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && isKeyLine(line, key))
            return line.mid(line.indexOf(u'=') + 1).trimmed();
    }
    return defaultValue;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines();
    const QString entry = key + u'=' + oneLine(value);
    qsizetype sectionStart = -1; // the line after the section's header
    qsizetype sectionEnd = -1;   // after the section's last non-blank line
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString opened = sectionOf(lines[i]);
        if (!opened.isNull()) {
            if (sectionStart >= 0)
                break;
            if (opened.compare(section, Qt::CaseInsensitive) == 0)
                sectionStart = sectionEnd = i + 1;
        } else if (sectionStart >= 0) {
            if (isKeyLine(lines[i], key)) {
                lines[i] = entry;
                written = true;
            } else if (!lines[i].trimmed().isEmpty()) {
                sectionEnd = i + 1;
            }
        }
    }
    if (!written) {
        if (sectionStart >= 0) {
            lines.insert(sectionEnd, entry);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(u'[' + section + u']');
            lines.append(entry);
        }
    }

    // Written beside the old file and put in its place, so a failed write leaves the old one whole.
    QSaveFile file(m_path);
    const QByteArray bytes = encode(lines.join(u"\r\n"_s) + u"\r\n"_s);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IniFileError(
            u"Não foi possível gravar o ficheiro de configuração «%1»:\r%2"_s.arg(m_path, file.errorString()));
}

} // namespace platform
