// The mailing export's text file: tab after every value, CR LF after every line, Windows-1252; a line
// break inside a value becomes a space, so that each patient is one line.
// It is written beside its place and takes it only when finished, so a failed export leaves the file
// that was there before, and no half-written one.
#pragma once

#include <QSaveFile>
#include <QStringEncoder>
#include <QStringList>

namespace mailing {

class MailingFile {
public:
    explicit MailingFile(const QString& path);

    // Starts the file. False with errorString() when it cannot.
    bool create();
    // Writes each value (its line breaks as spaces) followed by a tab, then CR LF. False with errorString() when
    // writing fails.
    bool writeLine(const QStringList& values);
    // Puts the whole file in its place, replacing one that exists.
    bool finish();
    // Drops what was written; the place keeps what it held.
    void discard();
    QString errorString() const { return m_file.errorString(); }
    // Some character written has no place in Windows-1252 and went out as "?".
    bool lostCharacters() const { return m_lostCharacters; }

private:
    // Appends the text in Windows-1252 to what waits to be written.
    void append(QStringView text);
    void appendOnOneLine(QStringView value);
    bool flush();

    QSaveFile m_file;
    QStringEncoder m_encoder;
    QByteArray m_pending;
    bool m_lostCharacters = false;
};

} // namespace mailing
