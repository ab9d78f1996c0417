/*
 * Non-virtual parts of the dialogs interface. The title falls back to the application name until
 * set, and a detailed message logs its details before showing the plain notice.
 */
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDebug>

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

void Dialogs::detailedMessage(const QString& text, const QString& details)
{
    logDetails(text, details);
    message(text);
}

void Dialogs::logDetails(const QString& text, const QString& details)
{
    if (!details.isEmpty())
        qWarning().noquote() << displayText(text).section(u'\n', 0, 0) << u"\nDetalhes:"_s << details;
}

QString Dialogs::defaultConfirmTitle()
{
    return u"Confirmação"_s;
}

QString Dialogs::displayText(const QString& text)
{
    QString shown = text;
    // \r\n is replaced first; otherwise each pair would become two line breaks.
    shown.replace(u"\r\n"_s, u"\n"_s);
    shown.replace(u'\r', u'\n');
    return shown;
}

} // namespace platform
