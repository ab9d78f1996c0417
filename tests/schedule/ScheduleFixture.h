// What the agenda and task manager tests share: a database, scripted dialogs, a fixed clock, and a
// mouse pick in a drop-down list.
#pragma once

#include "data/DataModule.h"
#include "platform/FakeClock.h"
#include "platform/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>
#include <memory>

struct ScheduleFixture {
    TestDatabase db;
    platform::ScriptedDialogs dialogs;
    platform::FakeClock clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    std::unique_ptr<data::DataModule> dm;

    ScheduleFixture() { db.createSiblingTables(); }
    void startDataModule() { dm = std::make_unique<data::DataModule>(dialogs, clock); }
    QDate today() const { return clock.today(); }
};

// Opens the box's list and clicks the item at index with the mouse; a queued close-up has run when this returns.
inline void pickWithMouse(QComboBox* box, int index)
{
    box->showPopup();
    QAbstractItemView* view = box->view();
    QVERIFY(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QCoreApplication::processEvents();
}
