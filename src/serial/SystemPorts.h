#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tracelet {

// A serial port the system reports, with what its USB descriptor says about it (all empty for a
// built-in UART).
struct SystemPortInfo {
    QString location;  // the device to open: /dev/ttyUSB0, /dev/ttyACM0, COM5
    QString manufacturer;
    QString description;
    QString serialNumber;
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

// The ports the system reports now.
std::vector<SystemPortInfo> ListSystemPorts();

// What tells the user which adapter a port is: "Acme AC232 USB UART (serial A50285BI)", or the
// USB ids when the device names nothing; empty for a port with nothing to tell. The strings come
// from the device, so control characters are dropped and the length is bounded.
QString DescribeSystemPort(const SystemPortInfo& port);

}  // namespace tracelet
