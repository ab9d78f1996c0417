// Reads report values from a dataset's rows.
#include "printout/DatasetSource.h"

#include "engine/Dataset.h"

namespace printout {

int DatasetSource::count()
{
    return m_dataset.isActive() ? m_dataset.recordCount() : 0;
}

QVariant DatasetSource::value(int row, const QString& field)
{
    const engine::Field* f = m_dataset.findField(field);
    return f ? m_dataset.valueAt(row, *f) : QVariant();
}

} // namespace printout
