// Fuzz target: any text as a filter condition. Refusals are fine; a crash, a hang, or a condition the
// parser accepts but SQLite cannot prepare is a fault.
#include "engine/EngineError.h"
#include "engine/Filter.h"
#include "engine/sqlite/SqliteBackend.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using engine::FieldType;

namespace {

// The columns and key match the table that sampleDatabase creates, so the filter compiler and
// SQLite see the same table.
engine::TableInfo sampleTable()
{
    engine::TableInfo table;
    table.name = u"Klvid"_s;
    table.columns = {{u"NF"_s, FieldType::AutoInc, 0, true},     {u"NOME"_s, FieldType::String, 50, false},
                     {u"SEXO"_s, FieldType::String, 1, false},   {u"IDADE"_s, FieldType::SmallInt, 0, false},
                     {u"NCONS"_s, FieldType::Integer, 0, false}, {u"D1CONS"_s, FieldType::DateTime, 0, false},
                     {u"DIA"_s, FieldType::Date, 0, false},      {u"HORA"_s, FieldType::Time, 0, false},
                     {u"honor"_s, FieldType::Float, 0, false},   {u"Activo"_s, FieldType::Boolean, 0, false},
                     {u"OUTROS"_s, FieldType::Memo, 0, false}};
    table.primaryKey = {u"NF"_s};
    return table;
}

sqlite3* sampleDatabase()
{
    sqlite3* db = nullptr;
    // A failed setup aborts, because every input after it would be judged against a missing table.
    if (sqlite3_open(":memory:", &db) != SQLITE_OK
        || sqlite3_exec(db,
                        "create table Klvid (NF integer primary key, NOME char(50) collate nocase, SEXO char(1), "
                        "IDADE smallint, NCONS integer, D1CONS timestamp, DIA date, HORA time, honor float, "
                        "Activo boolean, OUTROS memo)",
                        nullptr, nullptr, nullptr)
               != SQLITE_OK)
        std::abort();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These are built once per process and shared by every input.
    static const engine::TableInfo table = sampleTable();
    static const engine::SqliteBackend backend;
    static sqlite3* db = sampleDatabase();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    engine::BoundSql filter;
    try {
        // Only EngineError counts as a refusal; any other exception escapes and is reported as a
        // crash.
        filter = engine::compileFilter(text, table, backend);
    } catch (const engine::EngineError&) {
        return 0;
    }
    // The compiled condition is placed verbatim after WHERE, as a caller would place it.
    const QByteArray sql = (u"select NF from Klvid where "_s + filter.sql).toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The statement is only prepared, never stepped, so acceptance is checked without reading any
    // rows.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "accepted filter does not prepare: %s\n%s\n", sqlite3_errmsg(db), sql.constData());
        std::abort();
    }
    // The number of placeholders must equal the number of values, or the values would bind at the
    // wrong positions.
    if (sqlite3_bind_parameter_count(statement) != filter.binds.size())
        std::abort();
    // Each input's statement is finalized, so the shared database holds no statements from one
    // input to the next.
    sqlite3_finalize(statement);
    return 0;
}
