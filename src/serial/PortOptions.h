#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tracelet {

// The command-line options of the line settings, read the same way by every program that takes
// them (tracelet-cli, tracelet-target). Plain C++: the simulated target's tool links no Qt.

enum class LineSetting { BaudRate, DataBits, Parity, StopBits };

struct PortOption {
    std::string_view name;   // "--baud"
    std::string_view usage;  // "[--baud N]", as a usage text shows it
    LineSetting setting;
};

// The values the port settings dialog offers: any positive baud rate, 7 or 8 data bits, the
// parities and stop bits of its lists (mark and space have no option).
inline constexpr PortOption kBaudOption{"--baud", "[--baud N]", LineSetting::BaudRate};
inline constexpr PortOption kDataBitsOption{"--data-bits", "[--data-bits 7|8]",
                                            LineSetting::DataBits};
inline constexpr PortOption kParityOption{"--parity", "[--parity none|odd|even]",
                                          LineSetting::Parity};
inline constexpr PortOption kStopBitsOption{"--stop-bits", "[--stop-bits 1|1.5|2]",
                                            LineSetting::StopBits};

// The option called `name`, or nothing.
const PortOption* FindPortOption(std::string_view name);

// An option's value as the setting stores it (parity 0 none / 1 odd / 2 even, stop bits 0 one /
// 1 one and a half / 2 two), or the text of the usage error.
struct PortOptionValue {
    std::optional<std::int32_t> setting;
    std::string error;
};
PortOptionValue ReadPortOption(const PortOption& option, std::string_view value);

// Puts the value into a record of the four line settings (the port settings, the simulated
// target's line); the text of the usage error when the value is refused, and the record stays.
template <typename Line>
std::optional<std::string> ApplyPortOption(const PortOption& option, std::string_view value,
                                           Line& line) {
    PortOptionValue read = ReadPortOption(option, value);
    if (!read.setting) {
        return std::move(read.error);
    }
    switch (option.setting) {
        case LineSetting::BaudRate:
            line.BaudRate = *read.setting;
            break;
        case LineSetting::DataBits:
            line.DataBits = *read.setting;
            break;
        case LineSetting::Parity:
            line.Parity = *read.setting;
            break;
        case LineSetting::StopBits:
            line.StopBits = *read.setting;
            break;
    }
    return std::nullopt;
}

}  // namespace tracelet
