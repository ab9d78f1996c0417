// The command line of klv: its options, the Portuguese help and version texts.
#pragma once

#include <QString>
#include <QStringList>

namespace app {

struct CommandLine {
    enum class Request { Run, Help, Version, Error };

    Request request = Request::Run;
    QString database; // --database DIR or a server location, empty when not given
    bool exitAfterStartup = false;
    QString error; // what was wrong, for Request::Error

    // Reads the arguments (the program name first) without needing a display.
    static CommandLine parse(const QStringList& arguments);
    static QString helpText();
    static QString versionText();
};

} // namespace app
