// The median of a benchmark's timings: the middle one, or the mean of the two middle ones.
#pragma once

#include <QList>

#include <algorithm>

namespace bench {

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace bench
