/*
 * Checks the one-line port summary and the names taken from PortSettings. BuildPortSummary joins
 * the port name, baud rate, data length, parity and stop bits with bars. PortDisplayName and
 * PortDevicePath turn a port number or an explicit device path into a shown name and a device
 * node.
 */
#include "serial/PortSettings.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// An empty devicePath leaves the port known by its number.
PortSettings Settings(std::int32_t port, std::int32_t baud, std::int32_t dataBits,
                      std::int32_t parity, std::int32_t stopBits, QString devicePath = {}) {
    PortSettings settings;
    settings.PortNumber = port;
    settings.BaudRate = baud;
    settings.DataBits = dataBits;
    settings.Parity = parity;
    settings.StopBits = stopBits;
    settings.DevicePath = std::move(devicePath);
    return settings;
}

TEST(PortSummary, BuiltInSettingsGiveTheFixedWidthLine) {
    const QString summary = BuildPortSummary(PortSettings{});
    // Parity and stop-bit words are padded to widths of 10 and 12, so the defaults give 5 + 12 +
    // 16 + 11 + 13 = 57 characters.
    EXPECT_EQ(summary, "|COM1|Baud = 9600|Data Length = 8|NOPARITY  |ONESTOPBIT  ");
    EXPECT_EQ(summary.size(), 57);
}

TEST(PortSummary, PiecesFollowTheSettings) {
    struct Case {
        PortSettings settings;
        const char* expected;
    };
    // Parity 0, 1, 2 print NOPARITY, ODDPARITY, EVENPARITY; stop bits 0, 1, 2 print ONESTOPBIT,
    // ONE5STOPBITS, TWOSTOPBITS. A device path replaces COMn, and port, baud and data length print
    // as given, even negative.
    const Case cases[] = {
        {Settings(12, 625000, 7, 1, 1),
         "|COM12|Baud = 625000|Data Length = 7|ODDPARITY |ONE5STOPBITS"},
        {Settings(3, 300, 8, 2, 2), "|COM3|Baud = 300|Data Length = 8|EVENPARITY|TWOSTOPBITS "},
        {Settings(1, 115200, 8, 0, 0, "/dev/ttyUSB0"),
         "|/dev/ttyUSB0|Baud = 115200|Data Length = 8|NOPARITY  |ONESTOPBIT  "},
        {Settings(1, 9600, 8, 0, 0, "DEMO"),
         "|DEMO|Baud = 9600|Data Length = 8|NOPARITY  |ONESTOPBIT  "},
        // Values the dialog never offers leave their piece out.
        {Settings(1, 9600, 8, 3, 0), "|COM1|Baud = 9600|Data Length = 8|ONESTOPBIT  "},
        {Settings(1, 9600, 8, -1, 7), "|COM1|Baud = 9600|Data Length = 8"},
        {Settings(-2, -5, 99, 0, 3), "|COM-2|Baud = -5|Data Length = 99|NOPARITY  "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildPortSummary(c.settings), c.expected);
    }
}

TEST(PortSummary, NamesAndDevicePaths) {
    struct Case {
        PortSettings settings;
        const char* displayName;
        const char* devicePath;
    };
    // Without a path, COMn maps to /dev/ttyS(n-1), so port 12 gives ttyS11; a path serves as both
    // name and node.
    const Case cases[] = {
        {Settings(1, 9600, 8, 0, 0), "COM1", "/dev/ttyS0"},
        {Settings(12, 9600, 8, 0, 0), "COM12", "/dev/ttyS11"},
        {Settings(7, 9600, 8, 0, 0, "/dev/ttyACM0"), "/dev/ttyACM0", "/dev/ttyACM0"},
        {Settings(7, 9600, 8, 0, 0, "DEMO"), "DEMO", "DEMO"},
        // No wrap-around at the lower limit of the port number.
        {Settings(INT32_MIN, 9600, 8, 0, 0), "COM-2147483648", "/dev/ttyS-2147483649"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortDisplayName(c.settings), c.displayName);
        EXPECT_EQ(PortDevicePath(c.settings), c.devicePath);
    }
}

}  // namespace
}  // namespace tracelet
