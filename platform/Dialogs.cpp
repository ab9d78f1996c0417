#include "platform/Dialogs.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace platform {

Dialogs::~Dialogs() = default;

QString Dialogs::applicationTitle() const
{
    return m_applicationTitle.value_or(QCoreApplication::applicationName());
}

void Dialogs::setApplicationTitle(const QString& title)
{
    m_applicationTitle = title;
}

QString Dialogs::defaultConfirmTitle()
{
    return u"Confirm"_s;
}

QString Dialogs::displayText(const QString& text)
{
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(u'\r', u'\n');
    return shown;
}

} // namespace platform
