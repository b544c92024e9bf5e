#pragma once

#include "AtomicSave.h"

#include "acquisition/ChannelTraces.h"

#include <QByteArray>
#include <QString>

namespace tracelet {

// The point count n (32 bits), then channel 1's n signed 16-bit values, channel 2's, 3's and
// 4's: 4 + 8 * n bytes, little-endian, for numerical analysis tools. Written only.
QByteArray EncodeAnalysisExport(const ChannelTraces& traces);

SaveResult SaveAnalysisExport(const QString& path, const ChannelTraces& traces);

}  // namespace tracelet
