// A whole chart (six windows, palettes) over a data module on a throw-away database, for tests.
#pragma once

#include "chart/ChartWindow.h"
#include "chart/ChartWindows.h"
#include "chart/FindingsPalette.h"
#include "chart/PaletteMenus.h"
#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Sound.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetLookup.h"

#include "chart/ChartPicture.h"

#include <QMenu>
#include <QtTest>
#include <memory>

struct ChartFixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 15, 30))};
    platform::RecordingSound sound;
    std::unique_ptr<data::DataModule> dm;
    std::unique_ptr<chart::ChartWindows> charts;
    bool restrictionOfData = false;
    bool gridRestriction = false;
    QList<int> created;
    int nf = 0;

    // A patient "ANA" unless told otherwise; the chart is built by start().
    explicit ChartFixture(bool withPatient = true)
    {
        if (withPatient)
            nf = db.addPatient(QStringLiteral("ANA"));
    }

    void start()
    {
        dm = std::make_unique<data::DataModule>(dialogs, clock);
        chart::ChartHost host;
        host.restrictionOfData = [this] { return restrictionOfData; };
        host.gridRestriction = [this] { return gridRestriction; };
        host.windowCreated = [this](int view) { created.append(view); };
        charts = std::make_unique<chart::ChartWindows>(*dm, sound, host);
    }

    chart::ChartWindow& window(int view) { return charts->window(view); }
    chart::ChartPicture* picture(int view)
    {
        return widget<chart::ChartPicture>(&window(view), QStringLiteral("picture"));
    }

    // A press on the picture of a view, as the mouse makes it.
    void click(int view, int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(picture(view), button, {}, QPoint(x, y));
    }

    static QAction* find(const QMenu& menu, const QString& caption)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == caption)
                return action;
            if (action->menu())
                if (QAction* inner = find(*action->menu(), caption))
                    return inner;
        }
        return nullptr;
    }

    // Chooses a menu item as the user does (opening a submenu for an item that has one); false when the
    // item is missing or disabled.
    bool choose(QMenu& menu, const QString& caption)
    {
        QAction* action = find(menu, caption);
        if (!action || !action->isEnabled())
            return false;
        if (action->menu())
            emit action->menu()->aboutToShow();
        else
            action->trigger();
        return true;
    }

    // Runs steps: "T:caption" and "F:caption" choose in the treatment or findings menu, "redraw:v"
    // redraws a view as its activation does, "hide:v" closes a window, "click:v:x:y" presses the picture.
    bool run(const QStringList& steps)
    {
        for (const QString& step : steps) {
            const QStringList part = step.split(u':');
            const QString what = part[0];
            if (what == u"T" || what == u"F") {
                QMenu& menu = what == u"T" ? static_cast<QMenu&>(charts->treatmentMenu())
                                           : static_cast<QMenu&>(charts->findingsMenu());
                if (!choose(menu, step.mid(2)))
                    return false;
            } else if (what == u"redraw") {
                charts->redraw(part[1].toInt());
            } else if (what == u"show") {
                charts->showChart(part[1].toInt());
            } else if (what == u"hide") {
                window(part[1].toInt()).hide();
            } else if (what == u"click") {
                click(part[1].toInt(), part[2].toInt(), part[3].toInt());
            } else {
                return false;
            }
        }
        return true;
    }

    // The BDTR rows as "DENTE|TRATAMENTO|CC|CR|CX|CY|CF", in the order they were written.
    QStringList marks()
    {
        QStringList result;
        const auto rows = db.connection().select(
            QStringLiteral("select DENTE, TRATAMENTO, CC, CR, CX, CY, CF from BDTR order by rowid"));
        for (const auto& row : rows) {
            QStringList cells;
            for (const QVariant& value : row)
                cells.append(value.toString());
            result.append(cells.join(u'|'));
        }
        return result;
    }
};
