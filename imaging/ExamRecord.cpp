// Building of the Julie link text and the CDR exam record.
#include "imaging/ExamRecord.h"

#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace imaging {

namespace {

QByteArray ansi(const QString& text)
{
    // One byte per character: what the code page lacks becomes a substitute byte, never two.
    return QStringEncoder("windows-1252").encode(text);
}

// Padded on the right with spaces to width, or cut to it.
QByteArray field(const QString& text, qsizetype width)
{
    return ansi(text).leftJustified(width, ' ', true);
}

} // namespace

QByteArray julieLinkText(qint64 nf, const QString& name)
{
    return ansi(u"/P:"_s + QString::number(nf) + u',' + name + u',') + '\0';
}

QByteArray cdrExamRecord(qint64 nf, const QString& name, const QDate& today)
{
    const qsizetype space = name.indexOf(u' ');
    const QString lastNames = space < 0 ? QString() : name.mid(space);
    const QString firstName = space < 0 ? name : name.left(space);
    return field(lastNames, 40) + field(firstName, 40) + field(QString::number(nf), 20)
           + ansi(today.toString(u"MMddyy"_s)) + '\0';
}

} // namespace imaging
