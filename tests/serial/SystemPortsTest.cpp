/*
 * Checks DescribeSystemPort, which turns what a serial device reports about itself into one short
 * line, empty when it reports nothing.
 */
#include "serial/SystemPorts.h"

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

TEST(SystemPortsTest, DescribesWhatTheDeviceTells) {
    struct Case {
        const char* name;
        SystemPortInfo port;
        QString expected;
    };
    const QString longName(80, u'x');
    // In the second case the maker is not repeated. Bare ids print as four lowercase hex digits.
    // Control characters become blanks, runs of blanks collapse and ends are trimmed. An
    // 80-character product is cut to 47 characters plus an ellipsis.
    const std::vector<Case> cases = {
        {"maker, product and serial number",
         {"/dev/ttyUSB0", "Bolt Labs", "BL2102 USB to UART Bridge Controller", "0001", 0x2345,
          0x0060},
         "Bolt Labs BL2102 USB to UART Bridge Controller (serial 0001)"},
        {"a product that names its maker already",
         {"/dev/ttyUSB1", "Acme", "Acme AC232 USB UART", "A50285BI", 0x1234, 0x5678},
         "Acme AC232 USB UART (serial A50285BI)"},
        {"no serial number",
         {"/dev/ttyACM0", "Maker (www.example.org)", "Board One", "", 0x3456, 0x0043},
         "Maker (www.example.org) Board One"},
        {"only the USB ids", {"/dev/ttyACM1", "", "", "", 0x4567, 0x000a}, "USB 4567:000a"},
        {"only a serial number",
         {"/dev/ttyACM2", "", "", "E66138935F3B", {}, {}},
         "serial E66138935F3B"},
        {"a built-in UART", {"/dev/ttyS0", "", "", "", {}, {}}, ""},
        {"control characters and runs of blanks",
         {"/dev/ttyUSB2", "Acme\x1b[2J", "Probe\n  v2\t", "12\r34", {}, {}},
         "Acme [2J Probe v2 (serial 12 34)"},
        {"a string without end",
         {"/dev/ttyUSB3", "", longName, "", {}, {}},
         QString(47, u'x') + QChar(0x2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeSystemPort(c.port), c.expected);
    }
}

}  // namespace
}  // namespace tracelet
