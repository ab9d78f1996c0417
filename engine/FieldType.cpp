// Classification of field types.
#include "engine/FieldType.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace engine {

bool isIntegerType(FieldType type)
{
    // AutoInc counts as an integer, so it gets integer parsing and the 32-bit range check in
    // Field::fitted.
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc;
}

bool isNumericType(FieldType type)
{
    return isIntegerType(type) || type == FieldType::Float;
}

bool isTemporalType(FieldType type)
{
    return type == FieldType::DateTime || type == FieldType::Date || type == FieldType::Time;
}

bool isBlobType(FieldType type)
{
    // Memo counts as a blob here, which is why the filter parser refuses memo columns too.
    return type == FieldType::Memo || type == FieldType::Graphic || type == FieldType::Blob;
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return u"texto"_s;
    case FieldType::SmallInt: return u"inteiro de 16 bits"_s;
    case FieldType::Integer: return u"inteiro de 32 bits"_s;
    case FieldType::AutoInc: return u"autonumeração"_s;
    case FieldType::Float: return u"número real"_s;
    case FieldType::DateTime: return u"data e hora"_s;
    case FieldType::Date: return u"data"_s;
    case FieldType::Time: return u"hora"_s;
    case FieldType::Boolean: return u"lógico"_s;
    case FieldType::Memo: return u"memo"_s;
    case FieldType::Graphic: return u"imagem"_s;
    case FieldType::Blob: return u"binário"_s;
    // Unknown breaks out to the same generic name any unlisted value would get.
    case FieldType::Unknown: break;
    }
    return u"desconhecido"_s;
}

qint64 integerMinimum(FieldType type)
{
    // Only SmallInt gets 16-bit bounds, -32768 to 32767. Every other type, integer or not, gets
    // 32-bit bounds, -2147483648 to 2147483647.
    return type == FieldType::SmallInt ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
}

qint64 integerMaximum(FieldType type)
{
    return type == FieldType::SmallInt ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
}

} // namespace engine
