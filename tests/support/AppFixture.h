// A whole application on its own test database, with scripted dialogs, a fixed clock and recording
// doubles for links, help, sound and the imaging transport: the base of every main-window test.
#pragma once

#include "app/KlvApplication.h"
#include "app/MainWindow.h"
#include "app/TabbedNotebook.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/HelpViewer.h"
#include "platform/Links.h"
#include "platform/RecordingImagingTransport.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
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

    bool start()
    {
        klv = std::make_unique<app::KlvApplication>(app::Services{dialogs, clock, links, help, sound, imaging});
        return klv->startUp(false);
    }
    // Started and shown, so that focus and visibility are real.
    bool startShown()
    {
        if (!start())
            return false;
        main().show();
        return QTest::qWaitForWindowExposed(&main());
    }
    app::MainWindow& main() { return klv->mainWindow(); }
    data::DataModule& dm() { return klv->dataModule(); }
    app::TabbedNotebook* notebook() { return widget<app::TabbedNotebook>(&main(), QStringLiteral("notebook")); }
    controls::DBNavigator* navigator() { return widget<controls::DBNavigator>(&main(), QStringLiteral("navigator")); }
    void page(int index) { notebook()->setCurrentIndex(index); }
    // The tool-bar button of a chart view (1 ... 6).
    QToolButton* chartButton(int view)
    {
        static const char* const names[] = {"topChartButton",
                                            "sideChartButton",
                                            "threeDChartButton",
                                            "milkTeethChartButton",
                                            "firstMilkTeethVisitChartButton",
                                            "firstVisitChartButton"};
        return widget<QToolButton>(&main(), QString::fromLatin1(names[view - 1]));
    }
    QAction* menuItem(const QString& caption)
    {
        for (QAction* action : main().findChildren<QAction*>())
            if (action->text() == caption)
                return action;
        return nullptr;
    }
};
