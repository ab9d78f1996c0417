#include "platform/FileDialogOptions.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// One "description|patterns" pair as a Qt filter entry. Descriptions that already show
// their patterns ("Texto (*.txt)") are not given them twice.
QString qtFilterEntry(QString description, const QString& windowsPatterns)
{
    QStringList patterns = windowsPatterns.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        pattern = pattern.trimmed();
    patterns.removeAll(QString());
    const QString spaced = patterns.join(u' ');

    description = description.trimmed();
    for (const QString& shown : {u'(' + windowsPatterns.trimmed() + u')', u'(' + spaced + u')'}) {
        if (description.endsWith(shown)) {
            description.chop(shown.size());
            description = description.trimmed();
            break;
        }
    }
    if (description.isEmpty())
        return spaced;
    return description + u" ("_s + spaced + u')';
}

} // namespace

QString FileDialogOptions::toQtFilter(const QString& filter)
{
    // Qt filters never contain '|'; Windows ones always do.
    if (!filter.contains(u'|'))
        return filter;

    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // A trailing description without patterns is ignored, as Windows does.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString entry = qtFilterEntry(parts.at(i), parts.at(i + 1));
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries.join(u";;"_s);
}

QString FileDialogOptions::qtFilter() const
{
    return toQtFilter(filter);
}

QString FileDialogOptions::defaultSuffix() const
{
    QString suffix = defaultExtension.trimmed();
    while (suffix.startsWith(u'.') || suffix.startsWith(u'*'))
        suffix.remove(0, 1);
    return suffix;
}

} // namespace platform
