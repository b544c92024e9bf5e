#pragma once

#include <QString>

#include <cstdint>

namespace tracelet {

// The line settings, stored as five 32-bit integers in the settings file. Parity and StopBits
// use the codes 0 none / 1 odd / 2 even (3 mark, 4 space) and 0 one / 1 one and a half / 2 two.
// DevicePath, when set, names the device to open instead of COM<PortNumber> (a device node, a
// pseudo-terminal, or "DEMO" for the built-in simulated target).
struct PortSettings {
    std::int32_t PortNumber = 1;
    std::int32_t BaudRate = 9600;
    std::int32_t DataBits = 8;
    std::int32_t Parity = 0;
    std::int32_t StopBits = 0;
    QString DevicePath;

    bool operator==(const PortSettings&) const = default;
};

inline const QString kDemoDevice = QStringLiteral("DEMO");

// What the user sees for the port: "COM3", "/dev/ttyUSB0" or "DEMO".
QString PortDisplayName(const PortSettings& settings);

// What the system opens: COMn is /dev/ttyS{n-1} on POSIX and \\.\COMn on Windows.
QString PortDevicePath(const PortSettings& settings);

// The one-line status bar text: "|COM1|Baud = 9600|Data Length = 8|NOPARITY  |ONESTOPBIT  ".
QString BuildPortSummary(const PortSettings& settings);

}  // namespace tracelet
