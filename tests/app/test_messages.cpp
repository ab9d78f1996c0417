// Tests of what the whole application tells the user: titles of messages and questions as the system
// gives them, and a failure of the database said in the user's terms with the database's own words
// kept as details.
#include "schedule/Agenda.h"
#include "search/AdvancedSearch.h"
#include "search/QuickSearch.h"
#include "tests/support/AppFixture.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using platform::DialogCall;

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // The advanced search's own title reaches the box through the application's dialogs; the
    // patient deletion's question is titled in Portuguese.
    void titles()
    {
        AppFixture f;
        f.db.addPatient(u"ANA"_s);
        f.db.createSiblingTables();
        QVERIFY(f.startShown());
        search::AdvancedSearch& search = f.klv->advancedSearch();
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        auto* name = widget<QLineEdit>(&search, u"nameBox"_s);
        name->setFocus();
        QTest::keyClicks(name, u"XAVIER"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(f.dialogs.calls.size(), 1);
        QCOMPARE(f.dialogs.calls[0].text, u"Paciente Não Encontrado !"_s);
        QCOMPARE(f.dialogs.calls[0].title, u"Mensagem de Aviso..."_s);
        search.hide();

        f.dialogs.calls.clear();
        f.menuItem(u"Apa&gar"_s)->trigger(); // answered No
        QCOMPARE(f.dialogs.texts(DialogCall::Kind::Confirm), QStringList{u"Deseja Remover o Paciente ?"_s});
        QCOMPARE(f.dialogs.calls[0].title, u"Confirmação"_s);
        QCOMPARE(f.db.count(u"Klvid"_s), 1);
        // Plain messages keep the application's title.
        f.dialogs.calls.clear();
        f.dm().dialogs().message(u"Aviso"_s);
        QCOMPARE(f.dialogs.calls[0].title, u"KLV - Kelvora"_s);
    }

    // Opening the agenda in a practice without the sibling product's appointments: the message names
    // the table and who keeps it; the database's words and the statement are only in the details.
    void missingAgendaTableIsToldInTheUsersTerms()
    {
        AppFixture f;
        f.db.addDoctor(u"DRA. ANA"_s, u"abc"_s);
        QVERIFY(f.startShown());
        // A practice gets the table when it is opened: it goes afterwards, as the sibling product's tables may.
        f.db.connection().execute(u"drop table agenda"_s);
        schedule::Agenda& agenda = f.klv->agenda();
        agenda.show();
        QVERIFY(QTest::qWaitForWindowExposed(&agenda));
        auto* password = widget<QLineEdit>(&agenda, u"passwordEdit"_s);
        QTest::keyClicks(password, u"abc"_s);
        QTest::keyClick(password, Qt::Key_Return);
        const QList<DialogCall>& calls = f.dialogs.calls;
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls[0].text.startsWith(u"A tabela «agenda» não existe nesta base de dados"_s)
                     && calls[0].text.contains(u"NCM"_s),
                 qPrintable(calls[0].text));
        for (const QString& word : {u"no such"_s, u"relation"_s, u"Instrução"_s, u"select"_s})
            QVERIFY2(!calls[0].text.contains(word, Qt::CaseInsensitive), qPrintable(calls[0].text));
        QVERIFY2(calls[0].details.contains(u"Instrução: "_s) && calls[0].details.contains(u"agenda"_s),
                 qPrintable(calls[0].details));
    }
};

QTEST_MAIN(MessagesTest)
#include "test_messages.moc"
