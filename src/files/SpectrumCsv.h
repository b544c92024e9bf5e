#pragma once

#include "AtomicSave.h"

#include <QString>

#include <span>
#include <vector>

namespace tracelet {

// One column of a spectrum's export: its header ("CH1 [dBFS]") and the value of each bin.
struct SpectrumColumn {
    QString header;
    const std::vector<float>& values;
};

// Writes a spectrum as comma-separated text: a header row, the frequency column first
// ("frequency [Hz]"), then one row per bin with its frequency (k times binWidth) and each
// column's value, every number in the shortest form that reads back exactly. The columns hold
// the same number of bins.
SaveResult SaveSpectrumCsv(const QString& path, const QString& frequencyHeader, double binWidth,
                           std::span<const SpectrumColumn> columns);

}  // namespace tracelet
