// Reads the sample data resource once.
#include "tools/SampleData.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace tools {

namespace {

// Collects each element of the array under `key` as text; an element that is not a string becomes
// an empty string. A missing key, a value that is not an array, or an empty array aborts through
// qFatal, so every list loaded this way holds at least one entry.
QStringList strings(const QJsonObject& root, const QString& key)
{
    QStringList list;
    for (const QJsonValue& value : root.value(key).toArray())
        list << value.toString();
    if (list.isEmpty())
        qFatal("sample-data.json: the list «%s» is missing or empty", qPrintable(key));
    return list;
}

SampleData load()
{
    // A path beginning ":/" is looked up in the Qt resources compiled into the program, not on
    // disk.
    QFile file(u":/sample/sample-data.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("sample-data.json is not in the program's resources");
    QJsonParseError error;
    // On a parse error object() yields an empty object; the error is checked next, before anything
    // is read from it.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("sample-data.json: %s at %d", qPrintable(error.errorString()), error.offset);

    SampleData data;
    data.femaleNames = strings(root, u"femaleNames"_s);
    data.maleNames = strings(root, u"maleNames"_s);
    data.olderNames = strings(root, u"olderNames"_s);
    data.youngerNames = strings(root, u"youngerNames"_s);
    data.namesAfterMaria = strings(root, u"namesAfterMaria"_s);
    data.streets = strings(root, u"streets"_s);
    data.floors = strings(root, u"floors"_s);
    data.birthplaces = strings(root, u"birthplaces"_s);
    // Missing fields of an entry become an empty string, 0 or false; only an empty list as a whole
    // is refused, at the check below.
    for (const QJsonValue& value : root.value(u"surnames"_s).toArray()) {
        const QJsonObject o = value.toObject();
        data.surnames.append({o.value(u"name"_s).toString(), o.value(u"particle"_s).toString()});
    }
    for (const QJsonValue& value : root.value(u"towns"_s).toArray()) {
        const QJsonObject o = value.toObject();
        data.towns.append({o.value(u"name"_s).toString(), o.value(u"postalLow"_s).toInt(),
                           o.value(u"postalHigh"_s).toInt(), o.value(u"nearLisbon"_s).toBool()});
    }
    for (const QJsonValue& value : root.value(u"professions"_s).toArray()) {
        const QJsonObject o = value.toObject();
        data.professions.append({o.value(u"male"_s).toString(), o.value(u"female"_s).toString()});
    }
    if (data.surnames.isEmpty() || data.towns.isEmpty() || data.professions.isEmpty())
        qFatal("sample-data.json: surnames, towns or professions missing");
    return data;
}

} // namespace

const SampleData& SampleData::instance()
{
    // A function-local static: the resource is read and checked on the first call only, with
    // initialisation guarded by the language against concurrent first calls, and every later call
    // returns the same object.
    static const SampleData data = load();
    return data;
}

} // namespace tools
