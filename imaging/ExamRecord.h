// What the imaging programs are told about a patient: Julie's link text and CDR's fixed-width exam record.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace imaging {

// "/P:" number "," name ",", in Windows-1252, ending in a zero byte.
QByteArray julieLinkText(qint64 nf, const QString& name);

// 106 Windows-1252 characters and a zero byte: the name from its first space on (40), the name before its
// first space (40; the whole name when it has none), the number left-aligned (20), the date as mmddyy (6).
QByteArray cdrExamRecord(qint64 nf, const QString& name, const QDate& today);

} // namespace imaging
