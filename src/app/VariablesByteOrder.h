#pragma once

#include <QString>

namespace tracelet {

// True when the ELF file at `path` describes a big-endian target; false for little-endian and
// for anything unreadable (the listing's own reader reports those).
bool IsBigEndianElf(const QString& path);

}  // namespace tracelet
