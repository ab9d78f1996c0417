// Fuzz target: any bytes as the settings file, then one value written to it. A crash, a value that
// reads back differently from what was written, or another key whose value changes, is a fault.
#include "platform/IniFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void require(bool holds, const char* what, const QString& detail = {})
{
    if (!holds) {
        std::fprintf(stderr, "fault: %s %s\n", what, qPrintable(detail));
        std::abort();
    }
}

// A section or key name as the system writes them: one line, no blanks around it, none of the
// characters that would make the line mean something else.
bool isPlainName(const QString& name, const QString& forbidden)
{
    static const QRegularExpression breaks(u"[\\r\\n]"_s);
    return !name.isEmpty() && name == name.trimmed() && !name.contains(breaks) && !name.startsWith(u';')
           && !name.startsWith(u'[')
           && std::none_of(forbidden.cbegin(), forbidden.cend(), [&](QChar c) { return name.contains(c); });
}

// Every section and key named in the file, as pairs, the way the file reads.
QList<QPair<QString, QString>> namedKeys(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression lineEnd(u"\\r\\n|\\r|\\n"_s);
    QList<QPair<QString, QString>> keys;
    QString section;
    for (const QString& line : QString::fromLatin1(file.readAll()).split(lineEnd)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
        else if (line.contains(u'=') && !trimmed.startsWith(u';'))
            keys.append({section, line.left(line.indexOf(u'=')).trimmed()});
    }
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(24));
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(24));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(64));
    const std::string content = input.ConsumeRemainingBytesAsString();

    const QString path = dir.filePath(u"LM.ini"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(content.data(), qint64(content.size()));
    }
    platform::IniFile ini(path);
    const QList<QPair<QString, QString>> others = namedKeys(path);
    QStringList before;
    for (const auto& [s, k] : others)
        before << ini.readString(s, k, u"\x01"_s);
    if (!isPlainName(section, u"[]"_s) || !isPlainName(key, u"="_s))
        return 0;

    ini.writeString(section, key, value);
    QString expected = value;
    expected.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    require(ini.readString(section, key) == expected.trimmed(), "the value written reads back otherwise",
            ini.readString(section, key) + u" / "_s + expected);
    for (qsizetype i = 0; i < others.size(); ++i) {
        const auto& [s, k] = others[i];
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        require(ini.readString(s, k, u"\x01"_s) == before[i], "another key changed", s + u'/' + k);
    }
    return 0;
}
