// A whole application on its own database and working directory, with scripted dialogs and the
// recording sound device, for the tests of the radiograph page and the voice notes.
#pragma once

#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "data/DataModule.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "tests/support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

struct AppFixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    platform::RecordingLinks links;
    platform::RecordingHelpViewer help;
    platform::RecordingSound sound;
    platform::RecordingImagingTransport imaging;
    std::unique_ptr<app::KlvApplication> klv;
    QTemporaryDir work; // the working directory while the fixture lives
    QString previousDirectory = QDir::currentPath();

    AppFixture() { QDir::setCurrent(work.path()); }
    ~AppFixture()
    {
        klv.reset();
        QDir::setCurrent(previousDirectory);
    }

    bool start()
    {
        klv = std::make_unique<app::KlvApplication>(app::Services{dialogs, clock, links, help, sound, imaging});
        return klv->startUp(false);
    }
    app::MainWindow& main() { return klv->mainWindow(); }
    data::DataModule& dm() { return klv->dataModule(); }
    void page(int index) { main().TabbedNotebook1->setCurrentIndex(index); }
    QString inWork(const QString& name) const { return work.filePath(name); }
    QAction* menuItem(const QString& caption)
    {
        for (QAction* action : main().findChildren<QAction*>())
            if (action->text() == caption)
                return action;
        return nullptr;
    }
};
