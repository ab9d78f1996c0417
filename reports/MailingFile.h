// The mailing export's text file: tab after every value, CR LF after every line, Windows-1252.
#pragma once

#include <QFile>
#include <QStringEncoder>
#include <QStringList>

namespace reports {

class MailingFile {
public:
    explicit MailingFile(const QString& path);

    // Creates the file, replacing one that exists. False with errorString() when it cannot.
    bool create();
    // Writes each value followed by a tab, then CR LF. False with errorString() when writing fails.
    bool writeLine(const QStringList& values);
    bool finish();
    QString errorString() const { return m_file.errorString(); }
    // Some character written has no place in Windows-1252 and went out as "?".
    bool lostCharacters() const { return m_lostCharacters; }

private:
    bool flush();

    QFile m_file;
    QStringEncoder m_encoder;
    QString m_line;
    QByteArray m_pending;
    bool m_lostCharacters = false;
};

} // namespace reports
