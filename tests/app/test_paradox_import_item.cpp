// "Importar Paradox..." in the main window: a new practice gets the folder's tables; a practice with
// data is left as it was.
#include "engine/Connection.h"
#include "tests/support/AppFixture.h"
#include "tests/support/ParadoxWriter.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using paradox::ParadoxType;
using platform::DialogCall;

namespace {

// Two patients; the doctors' table encrypted with a password.
void writeTables(const QString& folder)
{
    {
        ParadoxWriter patients(folder + u"/KLVID.DB"_s,
                               {{u"NF"_s, ParadoxType::AutoInc, 4}, {u"NOME"_s, ParadoxType::Alpha, 50}}, 1);
        patients.append({7, u"ANA CONCEIÇÃO"_s});
        patients.append({9, u"JOSÉ"_s});
        patients.setLastAutoNumber(9);
    }
    ParadoxWriter doctors(folder + u"/MEDICO.DB"_s,
                          {{u"CODIGO"_s, ParadoxType::AutoInc, 4}, {u"NOME"_s, ParadoxType::Alpha, 50}}, 1, u"chave"_s);
    doctors.append({1, u"DR. RUI"_s});
}

int patientsIn(const QString& location)
{
    auto connection = engine::Connection::createDefault(u"ImportCheck"_s);
    connection->open(location);
    return connection->select(u"select count(*) from Klvid"_s).value(0).value(0).toInt();
}

} // namespace

class TestParadoxImportItem : public QObject {
    Q_OBJECT

    QTemporaryDir m_tables;

private slots:
    void initTestCase()
    {
        QVERIFY(m_tables.isValid());
        writeTables(m_tables.path());
    }

    // A new practice: the folder chosen by one of its tables, a wrong password asked again, the outcome told.
    void importsIntoANewPractice()
    {
        AppFixture f;
        QVERIFY(f.start());
        f.dialogs.answerFile(m_tables.path() + u"/KLVID.DB"_s);
        f.dialogs.answerYes();
        f.dialogs.answerInput(u"errada"_s);
        f.dialogs.answerInput(u"chave"_s);
        QAction* item = f.menuItem(u"Importar Paradox..."_s);
        QVERIFY(item);
        item->trigger();
        QVERIFY2(f.dialogs.allAnswersUsed(), qPrintable(f.dialogs.problems()));
        const QStringList prompts = f.dialogs.texts(DialogCall::Kind::Input);
        QCOMPARE(prompts.size(), 2);
        QVERIFY2(prompts[1].startsWith(u"A palavra-passe está errada."_s), qPrintable(prompts[1]));
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"Importação completa"_s), qPrintable(messages[0]));
        QVERIFY2(messages[0].contains(u"KLVID.DB: 2 de 2 registos"_s), qPrintable(messages[0]));
        QCOMPARE(patientsIn(f.db.location()), 2);
    }

    // A practice with a patient is refused before anything is asked or written.
    void leavesAPracticeWithData()
    {
        AppFixture f;
        f.db.addPatient(u"JÁ CÁ ESTAVA"_s);
        QVERIFY(f.start());
        f.dialogs.answerFile(m_tables.path() + u"/KLVID.DB"_s);
        f.menuItem(u"Importar Paradox..."_s)->trigger();
        QVERIFY2(f.dialogs.allAnswersUsed(), qPrintable(f.dialogs.problems()));
        const QStringList messages = f.dialogs.texts(DialogCall::Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(u"Esta clínica já tem dados: Klvid (1 registo)"_s), qPrintable(messages[0]));
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm).size(), 0);
        QCOMPARE(patientsIn(f.db.location()), 1);
    }
};

QTEST_MAIN(TestParadoxImportItem)
#include "test_paradox_import_item.moc"
