// Web and mail links through the desktop's own programs.
#include "platform/Links.h"

#include <QDesktopServices>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace platform {

void Links::mailTo(const QString& address, const QString& subject)
{
    QUrl url(u"mailto:"_s + address);
    QUrlQuery query;
    query.addQueryItem(u"subject"_s, subject);
    url.setQuery(query);
    open(url);
}

void DesktopLinks::open(const QUrl& address)
{
    QDesktopServices::openUrl(address);
}

} // namespace platform
