// The whole application in its own working directory, for the tests of the radiograph page and the
// voice notes.
#pragma once

#include "tests/support/AppFixture.h"

#include <QDir>
#include <QTemporaryDir>

// The application fixture working in a temporary directory, where pictures and sound files go.
struct WorkingAppFixture : AppFixture {
    QTemporaryDir work; // the working directory while the fixture lives
    QString previousDirectory = QDir::currentPath();

    WorkingAppFixture() { QDir::setCurrent(work.path()); }
    ~WorkingAppFixture()
    {
        klv.reset();
        QDir::setCurrent(previousDirectory);
    }
    QString inWork(const QString& name) const { return work.filePath(name); }
};
