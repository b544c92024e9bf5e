/*
 * Checks how a refused serial device is explained. PermissionAdvice turns a DeniedDevice (path,
 * owner, group, whether the group may read and write, and the user's membership) into advice text.
 * FindDeniedDevice builds that record for a real pseudo-terminal while ActAsNobody drops root.
 * SerialPort shows the advice as a second message after its open error. The device tests need root
 * and a dialout group and are skipped otherwise; each sets the pseudo-terminal's owner, group and
 * mode as root and acts as nobody only around the call whose access is checked.
 */
#include "ActAsNobody.h"
#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "serial/PortPermission.h"
#include "serial/SerialPort.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tracelet {
namespace {

using Membership = DeniedDevice::Membership;
using testing::ActAsNobody;
using testing::PseudoTerminal;

// One advice case: the record to explain, texts the advice must contain, and texts it must not
// contain.
struct AdviceCase {
    const char* name;
    DeniedDevice device;
    std::vector<QString> present;
    std::vector<QString> absent;
};

TEST(PermissionAdviceTest, SaysWhyAndWhatHelps) {
    const QString usb = QStringLiteral("/dev/ttyUSB0");
    const QString join = QStringLiteral("sudo usermod -aG dialout $USER");
    const QString relogin = QStringLiteral("log out and in again");
    const QString noGroup = QStringLiteral("no group gives access");
    // Fields run path, owner, group, groupMayReadWrite, membership. Joining and logging in again
    // is advised only when the group may read and write. A member as of the next login is told
    // only to log in again, and an active member is pointed to another rule. An empty group, or
    // one carrying shell text, falls back to saying no group gives access, and the shell text is
    // not repeated. The last case shows the path and group name come from the record, not a fixed
    // dialout.
    const std::vector<AdviceCase> cases = {
        {"not in the group",
         {usb, "root", "dialout", true, Membership::None},
         {usb, "\"dialout\"", join, relogin},
         {noGroup}},
        {"added after this login",
         {usb, "root", "dialout", true, Membership::NextLogin},
         {usb, "\"dialout\"", relogin},
         {"usermod"}},
        {"in the group and refused all the same",
         {usb, "root", "dialout", true, Membership::Active},
         {usb, "\"dialout\"", "another rule"},
         {"usermod", relogin}},
        {"the group may not read and write",
         {usb, "root", "dialout", false, Membership::None},
         {usb, "only its owner \"root\"", noGroup},
         {"usermod -aG"}},
        {"a group without a name",
         {usb, "", "", true, Membership::None},
         {usb, "only its owner may", noGroup},
         {"usermod -aG"}},
        {"a group name that is more than a name",
         {usb, "root", "dialout; rm -rf ~", true, Membership::None},
         {usb, noGroup},
         {"rm -rf", "usermod -aG"}},
        {"another group and device",
         {"/dev/ttyACM1", "root", "uucp", true, Membership::None},
         {"/dev/ttyACM1", "sudo usermod -aG uucp $USER", relogin},
         {"dialout"}},
    };
    // SCOPED_TRACE names the case in a failure, and each failed check prints the text sought and
    // the whole advice.
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString advice = PermissionAdvice(c.device);
        for (const QString& text : c.present) {
            EXPECT_TRUE(advice.contains(text)) << text.toStdString() << " in\n"
                                               << advice.toStdString();
        }
        for (const QString& text : c.absent) {
            EXPECT_FALSE(advice.contains(text)) << text.toStdString() << " in\n"
                                                << advice.toStdString();
        }
    }
}

// Joining a group such as tty, disk or kmem would open far more than the adapter: only the
// groups meant for serial devices are ever advised, the others get a udev rule.
TEST(PermissionAdviceTest, AdvisesJoiningOnlyGroupsMeantForSerialDevices) {
    const QString usb = QStringLiteral("/dev/ttyUSB0");
    // Each of these groups gets the join command with its own name filled in.
    for (const char* group : {"dialout", "uucp", "lock", "plugdev"}) {
        SCOPED_TRACE(group);
        const QString advice = PermissionAdvice({usb, "root", group, true, Membership::None});
        EXPECT_TRUE(advice.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(group)))
            << advice.toStdString();
    }
    // Any other group gets a udev rule handing the device to dialout instead, with neither usermod
    // nor a new login advised, even for a member as of the next login.
    for (const char* group : {"tty", "disk", "kmem", "root", "video", "adm", "wheel", "sudo"}) {
        for (const Membership membership : {Membership::None, Membership::NextLogin}) {
            SCOPED_TRACE(group);
            const QString advice = PermissionAdvice({usb, "root", group, true, membership});
            EXPECT_TRUE(advice.contains(QStringLiteral("belongs to the group \"%1\"").arg(group)))
                << advice.toStdString();
            EXPECT_TRUE(advice.contains("udev rule")) << advice.toStdString();
            EXPECT_TRUE(advice.contains("GROUP=\"dialout\"")) << advice.toStdString();
            EXPECT_FALSE(advice.contains("usermod")) << advice.toStdString();
            EXPECT_FALSE(advice.contains("log out and in")) << advice.toStdString();
        }
    }
}

// A real device node (a pseudo-terminal) given to the dialout group with a chosen mode, opened
// by a process acting as an ordinary user.
class DeniedDeviceTest : public ::testing::Test {
  protected:
    // Only root can give the device to another group and then act as nobody, so the test is
    // skipped without both; the pseudo-terminal starts as root:dialout.
    void SetUp() override {
        ASSERT_TRUE(pty.IsValid());
        const group* dialout = ::getgrnam("dialout");
        if (::geteuid() != 0 || dialout == nullptr) {
            GTEST_SKIP() << "needs root and a dialout group to act as another user";
        }
        dialoutId = dialout->gr_gid;
        ASSERT_EQ(::chown(Path().constData(), 0, dialoutId), 0);
    }

    QByteArray Path() const { return pty.SlavePath().toLocal8Bit(); }
    void SetMode(mode_t mode) { ASSERT_EQ(::chmod(Path().constData(), mode), 0); }
    void SetGroup(gid_t group) { ASSERT_EQ(::chown(Path().constData(), 0, group), 0); }

    PseudoTerminal pty;
    gid_t dialoutId = 0;
};

TEST_F(DeniedDeviceTest, FindsTheGroupAndItsRights) {
    struct Case {
        mode_t mode;
        bool denied;
        bool groupMayReadWrite;
    };
    // Nobody has no supplementary groups, so the device is refused unless others may read and
    // write. 0660 is refused though the group has read and write; 0600 and 0640 are refused
    // without them, since 0640 gives the group read only; 0666 opens and gives no record.
    for (const Case& c : {Case{0660, true, true}, Case{0600, true, false}, Case{0640, true, false},
                          Case{0666, false, false}}) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode);
        std::optional<DeniedDevice> device;
        {
            // The identity switches only for the lookup; leaving the block restores root before
            // the record is checked.
            const ActAsNobody nobody;
            ASSERT_TRUE(nobody.Active());
            device = FindDeniedDevice(pty.SlavePath());
        }
        ASSERT_EQ(device.has_value(), c.denied);
        if (device) {
            EXPECT_EQ(device->path, pty.SlavePath());
            EXPECT_EQ(device->owner, "root");
            EXPECT_EQ(device->group, "dialout");
            EXPECT_EQ(device->groupMayReadWrite, c.groupMayReadWrite);
            // None, because ActAsNobody clears the supplementary groups.
            EXPECT_EQ(device->membership, Membership::None);
        }
    }
    // Root may open anything, and a missing device is no question of rights.
    SetMode(0600);
    // As root, the same 0600 device gives no record.
    EXPECT_FALSE(FindDeniedDevice(pty.SlavePath()).has_value());
    const ActAsNobody nobody;
    EXPECT_FALSE(FindDeniedDevice(QStringLiteral("/dev/tracelet-no-such-device")).has_value());
}

TEST_F(DeniedDeviceTest, ARefusedOpenIsExplainedAfterTheOpenMessage) {
    struct Case {
        const char* name;
        mode_t mode;
        QString device;  // empty: the pseudo-terminal
        bool inUse;      // another port holds the device
        bool opens;
        QString explanation;  // a part of the second message; empty: no second message
        const char* group = "dialout";
    };
    // A refusal for rights gives two messages, the open error then the advice. An allowed open
    // gives none; a device in use or missing gives only the open error.
    const std::vector<Case> cases = {
        {"refused for the group",
         0660,
         {},
         false,
         false,
         QStringLiteral("sudo usermod -aG dialout $USER")},
        {"refused for the owner only",
         0600,
         {},
         false,
         false,
         QStringLiteral("no group gives access")},
        // A pseudo-terminal's own group, which no user should join for a serial port.
        {"refused for the tty group", 0660, {}, false, false, QStringLiteral("udev rule"), "tty"},
        {"allowed", 0666, {}, false, true, {}},
        {"in use", 0666, {}, true, false, {}},
        {"missing", 0666, QStringLiteral("/dev/tracelet-no-such-device"), false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets group and mode afresh, since the case before may have changed both.
        const group* owner = ::getgrnam(c.group);
        ASSERT_NE(owner, nullptr) << c.group;
        SetGroup(owner->gr_gid);
        SetMode(c.mode);
        PortSettings settings;
        settings.DevicePath = c.device.isEmpty() ? pty.SlavePath() : c.device;
        RecordingDialogs dialogs;
        // Opens as root with the same settings; when the case holds the device, this makes the
        // second open fail even at 0666.
        SerialPort holder(settings, dialogs);
        if (c.inUse) {
            ASSERT_TRUE(holder.OpenPort());
        }
        SerialPort port(settings, dialogs);
        {
            const ActAsNobody nobody;
            ASSERT_TRUE(nobody.Active());
            EXPECT_EQ(port.OpenPort(), c.opens);
        }
        port.ClosePort();
        const QStringList messages = dialogs.MessageTexts();
        // Example: refused for the group expects 1 + 1 = 2 messages, allowed 0 + 0 = 0, in use 1 +
        // 0 = 1; the close above must add none.
        const qsizetype expectedCount = (c.opens ? 0 : 1) + (c.explanation.isEmpty() ? 0 : 1);
        ASSERT_EQ(messages.size(), expectedCount) << messages.join(u'|').toStdString();
        if (!c.opens) {
            EXPECT_EQ(messages.front(), QStringLiteral("Open %1 Err!").arg(settings.DevicePath));
        }
        if (!c.explanation.isEmpty()) {
            EXPECT_TRUE(messages.back().contains(settings.DevicePath));
            EXPECT_TRUE(messages.back().contains(c.explanation)) << messages.back().toStdString();
        }
    }
}

}  // namespace
}  // namespace tracelet
