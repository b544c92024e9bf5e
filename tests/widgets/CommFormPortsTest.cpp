/*
 * Tests the port list of TCommForm, whose fixture builds settings, recording dialogs, a SerialPort
 * on them and the form on all three, and shows the form as the active window. The first test gives
 * the form a fixed port lister and checks that system ports sit between the named COM entries and
 * DEMO, that each row is drawn with its description while the stored text is the bare path, and
 * that a new showing lists again. The second, run only as root, makes a pseudo terminal open only
 * to the dialout group, clicks OK as another user and expects two messages.
 */
#include "ActAsNobody.h"
#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"
#include "widgets/PortListDelegate.h"
#include "widgets/TCommForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

using testing::ActAsNobody;
using testing::PseudoTerminal;

// Shows the text a row of the open list is drawn with.
class DrawnText : public PortListDelegate {
  public:
    // Fills a style option as the delegate does for painting and returns its text, so the drawn
    // row text is read without rendering.
    QString Of(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }
};

class CommFormPortsTest : public ::testing::Test {
  protected:
    void Show() {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // The port box is found by its object name, ComboBox1.
    QComboBox* PortBox() { return form.findChild<QComboBox*>(QStringLiteral("ComboBox1")); }

    PortSettings settings;
    RecordingDialogs dialogs;
    // The port takes the settings and dialogs, and the form takes all three, so these members must
    // stay declared in this order.
    SerialPort port{settings, dialogs};
    TCommForm form{settings, port, dialogs};
};

TEST_F(CommFormPortsTest, ListsSystemPortsWithTheirDescriptionAndStoresTheName) {
    // The second port has USB IDs but no description, the third neither; they exercise the two
    // fallbacks of the drawn text.
    const std::vector<SystemPortInfo> ports = {
        {"/dev/ttyUSB0", "Acme", "Acme AC232 USB UART", "A50285BI", 0x1234, 0x5678},
        {"/dev/ttyACM0", "", "", "", 0x4567, 0x000a},
        {"/dev/ttyS0", "", "", "", {}, {}},
    };
    form.SetPortLister([&] { return ports; });
    Show();
    QComboBox* box = PortBox();
    // The named COM entries, the three system ports, then DEMO as the last row.
    ASSERT_EQ(box->count(), TCommForm::kNamedComPorts + 4);
    EXPECT_EQ(box->itemText(0), "COM1");
    EXPECT_EQ(box->itemText(TCommForm::kNamedComPorts - 1), "COM12");
    EXPECT_EQ(box->itemText(box->count() - 1), "DEMO");
    EXPECT_EQ(box->currentText(), "COM1");

    const DrawnText drawn;
    // A description gets the serial in parentheses; without one, the vendor and product IDs show
    // as four hex digits each (0x4567, 0x000a become 4567:000a); with neither, the path alone.
    const QString expected[] = {
        QStringLiteral("/dev/ttyUSB0  \u2014  Acme AC232 USB UART (serial A50285BI)"),
        QStringLiteral("/dev/ttyACM0  \u2014  USB 4567:000a"),
        QStringLiteral("/dev/ttyS0"),
    };
    for (int i = 0; i < 3; ++i) {
        const int row = TCommForm::kNamedComPorts + i;
        // The item text stays the bare location; only the drawing adds the description.
        EXPECT_EQ(box->itemText(row), ports[static_cast<std::size_t>(i)].location);
        EXPECT_EQ(drawn.Of(box->model()->index(row, 0)), expected[i]);
    }
    // Named entries are drawn as their plain text.
    EXPECT_EQ(drawn.Of(box->model()->index(2, 0)), "COM3");

    // The user opens the list and clicks the adapter: the name alone is shown and stored.
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // The popup must be wide enough for the longest drawn entry, not only for the bare names.
    EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance(expected[0]));
    const QModelIndex usb = box->model()->index(TCommForm::kNamedComPorts, 0);
    // Scrolling first keeps the row's rectangle inside the viewport, so the click lands on it.
    list->scrollTo(usb);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(usb).center());
    EXPECT_EQ(settings.DevicePath, "/dev/ttyUSB0");
    EXPECT_EQ(box->currentText(), "/dev/ttyUSB0");

    // The next showing finds the port gone and lists what is there now.
    form.reject();
    form.SetPortLister([] { return std::vector<SystemPortInfo>{}; });
    Show();
    // Only the named entries and DEMO remain, yet the stored path stays as the current text.
    EXPECT_EQ(box->count(), TCommForm::kNamedComPorts + 1);
    EXPECT_EQ(box->currentText(), "/dev/ttyUSB0");
}

TEST_F(CommFormPortsTest, OkOnARefusedDeviceExplainsAfterTheOpenMessage) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    // Root is needed to change the device's owner and to act as another user; the group gives the
    // explanation a name to show.
    const group* dialout = ::getgrnam("dialout");
    if (::geteuid() != 0 || dialout == nullptr) {
        GTEST_SKIP() << "needs root and a dialout group to act as another user";
    }
    const QByteArray path = pty.SlavePath().toLocal8Bit();
    // Owner root, group dialout, mode 0660: a user outside the group is refused the open.
    ASSERT_EQ(::chown(path.constData(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(path.constData(), 0660), 0);
    settings.DevicePath = pty.SlavePath();
    Show();
    {
        // The object's scope limits acting as another user to the click; the checks below run as
        // the test's own user.
        const ActAsNobody nobody;
        ASSERT_TRUE(nobody.Active());
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(port.IsOpen());
    const QStringList messages = dialogs.MessageTexts();
    // First the plain open failure, as for any port, then the explanation naming the device, the
    // group and how to join it.
    ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("Open %1 Err!").arg(pty.SlavePath()));
    EXPECT_TRUE(messages[1].contains(pty.SlavePath()));
    EXPECT_TRUE(messages[1].contains("\"dialout\""));
    EXPECT_TRUE(messages[1].contains("sudo usermod -aG dialout $USER"));
    EXPECT_TRUE(messages[1].contains("log out and in again"));
}

}  // namespace
}  // namespace tracelet
