// Tests of the database's failures as a user reads them: each kind told apart on both backends, said
// in Portuguese naming the table or field, with the database's own text and the statement as details;
// and a text holding a zero byte refused by name on both backends, nothing stored.
#include "engine/DatabaseFailure.h"
#include "engine/EngineError.h"
#include "engine/Table.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using engine::ErrorKind;

Q_DECLARE_METATYPE(engine::ErrorKind)

namespace {

std::optional<engine::EngineError> failure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const engine::EngineError& error) {
        return error;
    }
    return std::nullopt;
}

// Words of the databases' own messages and statements that must stay in the details.
const QStringList EngineWords{u"no such"_s,   u"constraint"_s, u"relation"_s, u"does not exist"_s,
                              u"Instrução"_s, u"select"_s,     u"insert"_s,   u"SQLite"_s};

} // namespace

class EngineErrorsTest : public QObject {
    Q_OBJECT
private slots:
    void failuresAreToldInTheUsersTerms_data()
    {
        QTest::addColumn<QStringList>("statements"); // the last one fails
        QTest::addColumn<ErrorKind>("kind");
        QTest::addColumn<QString>("named"); // the table or field the message names
        QTest::newRow("missing table") << QStringList{u"select nomeag from agenda"_s} << ErrorKind::MissingTable
                                       << u"«agenda»"_s;
        QTest::newRow("missing column") << QStringList{u"select semcampo from Klvid"_s} << ErrorKind::MissingColumn
                                        << u"semcampo"_s;
        QTest::newRow("repeated key") << QStringList{u"insert into EXAME (CODIGO) values ('A1')"_s,
                                                     u"insert into EXAME (CODIGO) values ('A1')"_s}
                                      << ErrorKind::Constraint << u"chave"_s;
        QTest::newRow("required value") << QStringList{u"insert into Klvid (MORADA) values ('Rua')"_s}
                                        << ErrorKind::Constraint << u"NOME"_s;
    }
    void failuresAreToldInTheUsersTerms()
    {
        QFETCH(QStringList, statements);
        QFETCH(ErrorKind, kind);
        QFETCH(QString, named);
        TestDatabase db;
        const auto error = failure([&] {
            for (const QString& statement : statements)
                db.connection().execute(statement);
        });
        QVERIFY(error);
        QCOMPARE(error->kind(), kind);
        QVERIFY2(error->message().contains(named, Qt::CaseInsensitive), qPrintable(error->message()));
        for (const QString& word : EngineWords)
            QVERIFY2(!error->message().contains(word, Qt::CaseInsensitive), qPrintable(error->message()));
        QVERIFY2(error->details().contains(u"Instrução: "_s), qPrintable(error->details()));
        QCOMPARE(db.count(u"Klvid"_s), 0);
    }

    // The table a message names when the database does not: the one the statement works on.
    void statementTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("select") << u"select form, t from posicao where form = :f"_s << u"posicao"_s;
        QTest::newRow("insert, quoted") << u"insert into \"logs.db\" (app) values ('KLV')"_s << u"logs.db"_s;
        QTest::newRow("update") << u"UPDATE Klvid SET NOME = 'A'"_s << u"Klvid"_s;
        QTest::newRow("none") << u"COMMIT"_s << QString();
    }
    void statementTable()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QCOMPARE(engine::statementTable(sql), table);
    }

    // A zero byte in a memo or a text field: refused by name before anything reaches the database,
    // on both backends; the row stays in edit mode and nothing is stored.
    void zeroByteInTextIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("memo") << u"OUTROS"_s << u"Observações"_s;
        QTest::newRow("text") << u"MORADA"_s << u"Morada"_s;
    }
    void zeroByteInTextIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, label);
        TestDatabase db;
        engine::Table patients(db.connection(), u"patients"_s, u"Klvid"_s);
        for (const auto& [name, text] :
             {std::pair{u"OUTROS"_s, u"Observações"_s}, std::pair{u"MORADA"_s, u"Morada"_s}}) {
            engine::FieldAttributes attributes;
            attributes.displayLabel = text;
            patients.setFieldAttributes(name, attributes);
        }
        patients.open();
        patients.append();
        patients.fieldByName(u"NOME"_s).setAsString(u"ANA"_s);
        const auto error =
            failure([&] { patients.fieldByName(field).setAsString(u"antes"_s + QChar(0) + u"depois"_s); });
        QVERIFY(error);
        QCOMPARE(error->kind(), ErrorKind::TextRefused);
        QVERIFY2(error->message().contains(u"«%1»"_s.arg(label)) && error->message().contains(u"carácter nulo"_s),
                 qPrintable(error->message()));
        QVERIFY(patients.isEditing());
        QVERIFY(patients.fieldByName(field).isNull());
        patients.post(); // the rest of the row is kept
        QCOMPARE(db.connection().select(u"select NOME from Klvid"_s), (QList<QVariantList>{{u"ANA"_s}}));
    }
};

QTEST_GUILESS_MAIN(EngineErrorsTest)
#include "test_engine_errors.moc"
