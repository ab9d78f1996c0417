// The bridge listener: stands for the imaging programs' window and DDE server on local sockets and reports
// every text and poke the application sends.
#pragma once

#include "platform/ImagingFrames.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTextStream>

class QLocalServer;
class QLocalSocket;

namespace tools {

struct ListenerOptions {
    QStringList windowClasses;          // window classes to stand for
    QList<QPair<QString, QString>> dde; // DDE services and topics to stand for
    QString socketDirectory;            // empty: the user's own folder for them (see ImagingSockets.h)
    QString command;                    // run through the shell for each message, the bytes on its input
    int count = 0;                      // stop after this many messages; 0: never
};

class ImagingListener : public QObject {
    Q_OBJECT
public:
    ImagingListener(ListenerOptions options, QTextStream& out, QTextStream& err);

    // Opens every socket; false, after saying which and why, when one cannot be taken: then none is open.
    bool listen();

signals:
    void finished();

private:
    struct Source {
        QString kind;   // "window" or "dde"
        QString target; // the class, or service/topic
    };
    bool open(const QString& name, const Source& source);
    void accept(QLocalServer* server, const Source& source);
    // Reports one message and hands it to the command, waiting until the command is done.
    void handle(const Source& source, const platform::imaging_frames::Frame& frame);

    ListenerOptions m_options;
    QString m_folder; // where the sockets are
    QTextStream& m_out;
    QTextStream& m_err;
    int m_handled = 0;
};

} // namespace tools
