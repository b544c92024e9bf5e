#pragma once

#include "acquisition/LinkProtocol.h"

#include <cstdint>
#include <string>

namespace tracelet::target::extension {

// What a user does to see a control loop's step response, over a real serial device (a pty of
// tracelet-target or of an emulated board): watch the setpoint and the response, HELLO, set the
// setpoint to 0, record the response triggered on the setpoint's rising edge with `pre`
// pre-trigger samples out of `samples`, write the setpoint 1000. Expects the stated period, the
// replies in order, exactly `samples` frames between DATA and END, and every recorded sample
// following response += (setpoint - response) / 16 from the one before (consecutive monitor
// calls, nothing skipped). The device is opened raw at 115200 baud.
void ExpectStepResponseOverLine(const std::string& device, LinkMode mode, std::uint32_t setpoint,
                                std::uint32_t response, std::uint32_t periodNanos,
                                std::uint16_t samples, std::uint16_t pre);

}  // namespace tracelet::target::extension
