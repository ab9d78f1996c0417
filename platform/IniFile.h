// A plain Windows-style settings file: [sections] of key=value lines, read and written as other programs expect.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Every call reads the file afresh and every write rewrites it at once, so two holders of the same file
// and other programs always see the latest values. Sections and keys are matched without regard to case
// and written as given; values are stored as typed, without quoting or escaping. Lines this class does
// not understand (comments, blank lines) are kept. The file is Windows-1252 with CR LF line ends; a value
// with a character Windows-1252 lacks turns the whole file to UTF-8 rather than lose it.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // The value with surrounding blanks removed, or defaultValue when the section or key is absent.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Throws IniFileError when the file cannot be written; the file is then left as it was.
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    QStringList readLines() const;

    QString m_path;
};

class IniFileError : public std::exception {
public:
    explicit IniFileError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace platform
