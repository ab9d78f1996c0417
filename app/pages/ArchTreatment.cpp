// Treatment rows for a whole arch: the new row and the descaling commands.
#include "app/pages/ArchTreatment.h"

#include "data/DataModule.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace app::pages {

namespace {
constexpr qint32 DescalingColour = 2; // 0x000002, counted as "Destartarizações" by colour
}

QString descalingText(Descaling kind)
{
    switch (kind) {
    case Descaling::Upper: return u"DESTARTARIZAÇÃO DENTIÇÃO SUPERIOR"_s;
    case Descaling::Lower: return u"DESTARTARIZAÇÃO DENTIÇÃO INFERIOR"_s;
    case Descaling::Complete: break;
    }
    return u"DESTARTARIZAÇÃO COMPLETA"_s;
}

bool appendArchTreatment(data::DataModule& data)
{
    engine::Table& patients = data.patients;
    engine::Table& treatments = data.treatments;
    // A patient being inserted has no number yet; its rows would belong to nobody.
    if (!patients.isActive() || patients.isEmpty() || patients.state() == engine::DatasetState::Insert
        || !treatments.isActive())
        return false;
    const QVariant nf = patients.fieldByName(u"NF"_s).value();
    if (nf.isNull())
        return false;
    treatments.append();
    treatments.fieldByName(u"NFTR"_s).setValue(nf);
    treatments.fieldByName(u"DATA"_s).setAsDateTime(data.clock().now());
    treatments.fieldByName(u"CF"_s).setAsInteger(0);
    treatments.fieldByName(u"CC"_s).setAsInteger(DescalingColour);
    treatments.fieldByName(u"honor"_s).setAsFloat(0);
    return true;
}

bool addDescaling(data::DataModule& data, Descaling kind)
{
    engine::Table& treatments = data.treatments;
    if (!appendArchTreatment(data))
        return false;
    try {
        treatments.fieldByName(u"TRATAMENTO"_s).setAsString(descalingText(kind));
        treatments.post();
    } catch (...) {
        if (treatments.isEditing())
            treatments.cancel();
        throw;
    }
    return true;
}

} // namespace app::pages
