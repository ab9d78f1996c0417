// Fuzz target: any text as a statement of the local SQL dialect, through the SQLite translator.
// Refusals are fine; a crash or a hang is a fault.
#include "engine/EngineError.h"
#include "engine/sqlite/SqliteDialect.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        engine::translateToSqlite(text);
    } catch (const engine::EngineError&) {
    }
    return 0;
}
