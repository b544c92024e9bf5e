/*
 * Tests the serial settings dialog TCommForm through its five combo boxes and its buttons, all
 * found by object name. The fixture builds settings, recording dialogs, a SerialPort on them and
 * the form on all three; Show makes the form active so clicks and keys reach it. The tests check
 * that showing selects stored values, that picking or typing writes into the settings at once,
 * that Exit keeps them and leaves the port closed, that Default restores PortSettings{} while the
 * dialog stays open, and that OK opens the port, closes the dialog and emits PortReopened with the
 * result. ApplyTypedPort is also tested on its own.
 */
#include "AppTestHelpers.h"
#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"
#include "widgets/TCommForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

class CommFormTest : public ::testing::Test {
  protected:
    void Show() {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Object names number the boxes: 1 port, 2 baud, 3 parity, 4 data bits, 5 stop bits.
    QComboBox* Box(int number) {
        return form.findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(number));
    }
    // With no button of that object name, a failure is recorded and nothing is clicked.
    void Click(const char* name) {
        QPushButton* button = form.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Types into the baud box and moves the focus on, as a user leaving the box does.
    void TypeBaud(const QString& text) {
        // Select-all and backspace empty the box first; moving focus to box 3 is what makes the
        // form convert the text.
        QComboBox* baud = Box(2);
        baud->setFocus(Qt::TabFocusReason);
        baud->lineEdit()->selectAll();
        QTest::keyClick(baud->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(baud->lineEdit(), text);
        Box(3)->setFocus(Qt::TabFocusReason);
    }

    // The port takes the settings and dialogs, and the form takes all three, so this declaration
    // order is required.
    PortSettings settings;
    RecordingDialogs dialogs;
    SerialPort port{settings, dialogs};
    TCommForm form{settings, port, dialogs};
};

TEST_F(CommFormTest, ShowingAndExitKeepOutOfListValues) {
    // Values the boxes do not list; showing and Exit must leave all of them as they are.
    settings.PortNumber = 15;
    settings.BaudRate = 100000;
    settings.DataBits = 5;
    settings.Parity = 7;
    settings.StopBits = 9;
    const PortSettings before = settings;
    Show();
    EXPECT_EQ(Box(2)->currentText(), "100000");
    EXPECT_EQ(Box(4)->currentText(), "7");
    // Port 15 has no entry, so the port box keeps its first entry, while the settings keep 15.
    EXPECT_EQ(Box(1)->currentText(), "COM1");  // the port box keeps what it showed
    Click("Exit");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(settings, before);
    // The summary follows the stored settings, not what the boxes show.
    EXPECT_EQ(form.PortSummary(), "|COM15|Baud = 100000|Data Length = 5");
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(CommFormTest, ShowingSelectsStoredValues) {
    // Unset fields keep their defaults, so the baud box shows 9600; parity 1 shows as Odd.
    settings.PortNumber = 4;
    settings.Parity = 1;
    settings.StopBits = 2;
    Show();
    EXPECT_EQ(Box(1)->currentText(), "COM4");
    EXPECT_EQ(Box(3)->currentText(), "Odd");
    EXPECT_EQ(Box(5)->currentText(), "2");
    EXPECT_EQ(Box(2)->currentText(), "9600");
}

TEST_F(CommFormTest, PickingWritesAtOnceAndExitKeepsIt) {
    Show();
    // Each pick is written before any button is clicked: Even is parity 2.
    PickEntry(*Box(3), "Even");
    PickEntry(*Box(5), "2");
    PickEntry(*Box(4), "7");
    PickEntry(*Box(2), "57600");
    EXPECT_EQ(settings.Parity, 2);
    EXPECT_EQ(settings.StopBits, 2);
    EXPECT_EQ(settings.DataBits, 7);
    EXPECT_EQ(settings.BaudRate, 57600);
    Click("Exit");
    // Parity and stop bits appear in the summary as named constants.
    EXPECT_TRUE(form.PortSummary().endsWith("|EVENPARITY|TWOSTOPBITS "));
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(CommFormTest, TypedBaudRateIsConvertedWhenTheBoxIsLeft) {
    struct Case {
        const char* typed;
        std::int32_t expected;
        bool invalid;
    };
    // Decimal, hex after $ or 0x (0x1C200 is 115200) and leading spaces are accepted, and -5 is
    // stored as given. The cases run in order: each invalid text shows "Invalid data" and keeps
    // the -5 stored before it.
    const Case cases[] = {
        {"115200", 115200, false}, {"$1C200", 115200, false}, {"0x1C200", 115200, false},
        {"  -5", -5, false},       {"abc", -5, true},         {"", -5, true},
        {"12 34", -5, true},
    };
    Show();
    for (const Case& c : cases) {
        // Clears recorded messages so each case sees only its own.
        dialogs.Clear();
        TypeBaud(QString::fromLatin1(c.typed));
        EXPECT_EQ(settings.BaudRate, c.expected) << c.typed;
        EXPECT_EQ(dialogs.MessageTexts(), c.invalid ? QStringList{"Invalid data"} : QStringList{})
            << c.typed;
        EXPECT_EQ(Box(2)->currentText(), QString::fromLatin1(c.typed)) << "text stays as typed";
    }
}

TEST_F(CommFormTest, PortBoxRules) {
    Show();
    // Picking COMn sets the number and clears the path; DEMO sets the path and leaves the number.
    PickEntry(*Box(1), "COM5");
    EXPECT_EQ(settings.PortNumber, 5);
    EXPECT_TRUE(settings.DevicePath.isEmpty());
    PickEntry(*Box(1), "DEMO");
    EXPECT_EQ(settings.DevicePath, "DEMO");
    EXPECT_EQ(settings.PortNumber, 5) << "a list position past COM12 is never a port number";
    PickEntry(*Box(1), "COM12");
    EXPECT_EQ(settings.PortNumber, 12);
    EXPECT_TRUE(settings.DevicePath.isEmpty());

    // Typed text is applied without leaving the box: the path is stored once the keys are typed.
    QLineEdit* edit = Box(1)->lineEdit();
    Box(1)->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "/dev/ttyUSB7");
    EXPECT_EQ(settings.DevicePath, "/dev/ttyUSB7");
    // Typing a COM name in lower case over a path switches back to a port number and clears the
    // path.
    edit->selectAll();
    QTest::keyClicks(edit, "com9");
    EXPECT_EQ(settings.PortNumber, 9);
    EXPECT_TRUE(settings.DevicePath.isEmpty());
    Click("Exit");
    EXPECT_EQ(form.PortSummary().section(u'|', 1, 1), "COM9");
}

TEST(TypedPortTest, ComNamesSelectANumberAndAnythingElseIsAPath) {
    struct Case {
        const char* typed;
        std::int32_t portNumber;
        const char* devicePath;
    };
    // Leading zeros still give a number (COM012 is 12); COM0, a number too large for 32 bits, a
    // leading space or non-digits make the text a path. The "kept" path is replaced in every case,
    // cleared for a COM name, and the number stays 1 when the text becomes a path.
    const Case cases[] = {
        {"COM3", 3, ""},
        {"com11", 11, ""},
        {"COM012", 12, ""},
        {"COM0", 1, "COM0"},
        {"/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
        {"COMX", 1, "COMX"},
        {"COM99999999999", 1, "COM99999999999"},
        {" COM2", 1, " COM2"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        PortSettings settings;
        settings.DevicePath = QStringLiteral("kept");
        TCommForm::ApplyTypedPort(QString::fromLatin1(c.typed), settings);
        EXPECT_EQ(settings.PortNumber, c.portNumber) << c.typed;
        EXPECT_EQ(settings.DevicePath, QString::fromLatin1(c.devicePath)) << c.typed;
    }
}

TEST_F(CommFormTest, ShowingADevicePathShowsItAsSet) {
    // A path that is not listed is still shown as the current text, and Exit keeps it.
    settings.DevicePath = QStringLiteral("DEMO");
    Show();
    EXPECT_EQ(Box(1)->currentText(), "DEMO");
    Click("Exit");
    settings.DevicePath = QStringLiteral("/dev/not-listed");
    Show();
    EXPECT_EQ(Box(1)->currentText(), "/dev/not-listed");
    Click("Exit");
    EXPECT_EQ(settings.DevicePath, "/dev/not-listed");
}

TEST_F(CommFormTest, DefaultRestoresStandardValuesAndKeepsTheDialogOpen) {
    settings = {7, 625000, 7, 2, 2, QStringLiteral("DEMO")};
    Show();
    // BitBtn5 resets the settings and boxes without closing the dialog or opening the port.
    Click("BitBtn5");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(settings, PortSettings{});
    EXPECT_EQ(Box(1)->currentText(), "COM1");
    EXPECT_EQ(Box(2)->currentText(), "9600");
    // The parity entry's text carries a trailing space.
    EXPECT_EQ(Box(3)->currentText(), "No ");
    EXPECT_EQ(Box(4)->currentText(), "8");
    EXPECT_EQ(Box(5)->currentText(), "1");
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(CommFormTest, OkOpensThePortAndCloses) {
    // A pseudo terminal gives the port a real device to open without hardware.
    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.IsValid());
    settings.DevicePath = terminal.SlavePath();
    std::optional<bool> reopened;
    // The optional stays empty unless the signal fires, so the check below also proves it was
    // emitted.
    QObject::connect(&form, &TCommForm::PortReopened, [&](bool opened) { reopened = opened; });
    Show();
    Click("Button1");
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(reopened, true);
    EXPECT_TRUE(dialogs.Messages().empty());
    // Once open, the summary shows the device path and the settings in use.
    EXPECT_EQ(form.PortSummary(),
              "|" + terminal.SlavePath() + "|Baud = 9600|Data Length = 8|NOPARITY  |ONESTOPBIT  ");
}

TEST_F(CommFormTest, OkOnAMissingPortReportsAndLeavesThePortClosed) {
    // OK on a missing device still closes the dialog; the port stays closed, the signal reports
    // false and one message is shown.
    settings.DevicePath = QStringLiteral("/dev/tracelet-no-such-port");
    std::optional<bool> reopened;
    QObject::connect(&form, &TCommForm::PortReopened, [&](bool opened) { reopened = opened; });
    Show();
    Click("Button1");
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(reopened, false);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Open /dev/tracelet-no-such-port Err!"});
}

}  // namespace
}  // namespace tracelet
