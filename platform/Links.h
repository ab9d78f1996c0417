// Opens web pages and new mail messages in the user's programs; a recording double for tests.
#pragma once

#include <QStringList>
#include <QUrl>

namespace platform {

class Links {
public:
    virtual ~Links() = default;
    // Opens the address in the system's default browser or mail program.
    virtual void open(const QUrl& address) = 0;
    // A new message to address with the subject, in the default mail program.
    void mailTo(const QString& address, const QString& subject);
};

class DesktopLinks final : public Links {
public:
    void open(const QUrl& address) override;
};

class RecordingLinks final : public Links {
public:
    QList<QUrl> opened;
    void open(const QUrl& address) override { opened.append(address); }
};

} // namespace platform
