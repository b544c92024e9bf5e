#pragma once

#include "AtomicSave.h"

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"

#include <QString>

namespace tracelet {

// Comma-separated text for spreadsheets and scripts: a header row "x" plus the four channel
// titles (quoted when a title holds a comma, quote or line break), then one row per point: its
// X and the four values, oldest first. UTF-8, lines end in "\n".
SaveResult SaveCsvExport(const QString& path, const ChannelTraces& traces,
                         const ChannelConfigs& configs);

}  // namespace tracelet
