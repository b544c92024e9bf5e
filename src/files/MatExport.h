#pragma once

#include "AtomicSave.h"
#include "ExportDescription.h"
#include "SaveStream.h"

#include "acquisition/ChannelTraces.h"

#include <QString>

namespace tracelet {

// A MATLAB v5 file of the traces for MATLAB, Octave or SciPy, every vector a column, oldest
// point first:
//   x                 sample numbers (double)
//   t                 x * period in seconds (double), when the period is known
//   ch1 .. ch4        the raw 16-bit words (int16), as capture files keep them
//   ch1_value .. ch4_value   engineering values: word format, gain and offset applied (double)
//   d1 .. d4          the defined derived channels' values (double, NaN where none), and
//                     derived_titles, derived_units: 1 x n cell arrays of their texts
//   titles, units     1 x 4 cell arrays of text
//   addresses         1 x 4 (uint32); enabled 1 x 4 (double, 0 or 1)
//   period            seconds per sample (double), when known
// Writes the whole file as the stream's temporary file and checks that it came out complete;
// when it did not, the stream's writer fails, with the system's reason when it is known.
void WriteMatFile(SaveStream& output, const ChannelTraces& traces,
                  const ExportDescription& description);

SaveResult SaveMatExport(const QString& path, const ChannelTraces& traces,
                         const ExportDescription& description);

}  // namespace tracelet
