#include "SerialPortBackend.h"

#include <algorithm>
#include <cmath>

namespace tracelet {

namespace {

// A pseudo-terminal drains only as fast as the program at its far end reads, and a busy machine
// can keep that program from reading for a good part of a second.
constexpr double kWriteMarginMillis = 1000.0;
constexpr double kMaxWriteLimitMillis = 24.0 * 60 * 60 * 1000;

// Start bit, data bits, parity bit and stop bits of one character.
double BitsPerCharacter(const PortSettings& settings) {
    const double stopBits = settings.StopBits == 0 ? 1.0 : settings.StopBits == 1 ? 1.5 : 2.0;
    return 1.0 + settings.DataBits + (settings.Parity != 0 ? 1.0 : 0.0) + stopBits;
}

}  // namespace

bool LineSettingsInRange(const PortSettings& settings) {
    return settings.BaudRate > 0 && settings.DataBits >= 5 && settings.DataBits <= 8 &&
           settings.Parity >= 0 && settings.Parity <= 4 && settings.StopBits >= 0 &&
           settings.StopBits <= 2;
}

std::chrono::milliseconds WriteTimeLimit(const PortSettings& settings, std::size_t count) {
    const double lineMillis = static_cast<double>(count) * BitsPerCharacter(settings) * 1000.0 /
                              std::max(settings.BaudRate, 1);
    const double limit = std::min(kWriteMarginMillis + 2.0 * lineMillis, kMaxWriteLimitMillis);
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(limit)));
}

}  // namespace tracelet
