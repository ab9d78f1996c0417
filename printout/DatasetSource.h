// A dataset's visible rows as the record source of a report, read without moving its current row.
#pragma once

#include "printing/Report.h"

namespace engine {
class Dataset;
}

namespace printout {

class DatasetSource : public printing::RecordSource {
public:
    explicit DatasetSource(engine::Dataset& dataset) : m_dataset(dataset) {}
    int count() override;
    QVariant value(int row, const QString& field) override;

private:
    engine::Dataset& m_dataset;
};

} // namespace printout
