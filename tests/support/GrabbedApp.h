// The picture-taking programs' application: a practice folder opened through the alias, recording doubles
// for the world outside, the clock at a fixed moment, and the saving of a widget's picture.
#pragma once

#include "app/KlvApplication.h"
#include "data/DataModule.h"
#include "engine/Connection.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>

struct GrabbedApp {
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock;
    platform::RecordingLinks links;
    platform::RecordingHelpViewer help;
    platform::RecordingSound sound;
    platform::RecordingImagingTransport imaging;
    app::KlvApplication klv;

    GrabbedApp(const QString& practiceFolder, const QDateTime& now)
        : clock(now), klv(app::Services{dialogs, clock, links, help, sound, imaging})
    {
        engine::Aliases::define(QString::fromLatin1(data::DataModule::aliasName), practiceFolder);
    }
    // False when the practice cannot be opened (the message went to the scripted dialogs).
    bool start() { return klv.startUp(false); }
};

// Saves the widget's picture as it is once pending events ran, and says so on the standard output.
inline void saveGrab(QWidget* widget, const QString& path)
{
    QCoreApplication::processEvents();
    std::printf("%s %s\n", widget->grab().save(path) ? "saved" : "FAILED", qPrintable(path));
}
