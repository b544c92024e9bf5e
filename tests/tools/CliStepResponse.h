#pragma once

#include "acquisition/LinkProtocol.h"

#include <QString>

#include <cstdint>

namespace tracelet::cli {

// A target with the link extension on a serial device (tracelet-target's pty or an emulated
// board's), driven by the built tracelet-cli as a user does, the variables named from `elf`:
// target-info states version 1, write and record, 4096 samples and `periodNs`; write sets
// demo_setpoint to 0 by name and prints the read-back; record takes demo_setpoint and
// demo_response, triggered on the setpoint's rising edge through 500 with `pre` pre-trigger
// samples out of `samples`, while the setpoint steps from 0 to 1000: written by record itself
// (--write), or by a second program on the line that steps it between 0 and 1000. The burst's
// file holds the edge at sample `pre`, the target's time axis and every response following
// response += (setpoint - response) / 16 from the sample before.
enum class StepBy { RecordWrite, AnotherProgram };
void ExpectCliRecordsTheStepResponse(const QString& device, const QString& elf, LinkMode mode,
                                     std::uint32_t periodNs, int samples, int pre, StepBy step);

}  // namespace tracelet::cli
