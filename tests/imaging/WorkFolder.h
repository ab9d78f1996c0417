// A temporary folder with helpers that make empty files and folders in it, for the imaging-link tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

struct WorkFolder {
    QTemporaryDir work;

    QString path(const QString& name) const { return work.filePath(name); }
    QString makeFile(const QString& name)
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        return path(name);
    }
    QString makeFolder(const QString& name)
    {
        QDir().mkpath(path(name));
        return path(name);
    }
};
