/*
 * A port's list text is its path, an em dash and its description, or the path alone without a
 * description.
 */
#include "widgets/PortListDelegate.h"

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(PortListDelegateTest, ListEntryPutsTheDescriptionBesideTheName) {
    EXPECT_EQ(PortListEntryText("/dev/ttyUSB0", "Acme AC232 USB UART"),
              QStringLiteral("/dev/ttyUSB0  \u2014  Acme AC232 USB UART"));
    EXPECT_EQ(PortListEntryText("/dev/ttyS0", ""), "/dev/ttyS0");
}

}  // namespace
}  // namespace tracelet
