// Runs on a real X server with a window manager (tests/support/with-window-manager): windows are
// activated by the manager and the mouse clicks come from the X server, so the keyboard focus
// moves as on a user's desktop.
#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "PseudoTerminal.h"
#include "plot/PlotModel.h"

#include <QApplication>
#include <QProcess>

#include <functional>

namespace tracelet {
namespace {

class DesktopFocusTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb")
            << "run through tests/support/with-window-manager";
    }

    // xdotool moves the pointer onto the widget's centre and clicks there.
    static void RealClick(QWidget& widget) {
        const QPoint spot = widget.mapToGlobal(widget.rect().center());
        ASSERT_EQ(QProcess::execute("xdotool", {"mousemove", QString::number(spot.x()),
                                                QString::number(spot.y()), "click", "1"}),
                  0);
    }
    static void RealKey(const QString& key) {
        ASSERT_EQ(QProcess::execute("xdotool", {"key", key}), 0);
    }
    static bool BecomesActive(QWidget& window) {
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 10000);
    }

    // RUN clicked on `device`; the focus then sits on STOP.
    void ClickRun(const QString& device) {
        program->portSettings.DevicePath = device;
        RealClick(*Button("Run"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return program->run.IsRunning(); }, 10000))
            << dialogs.MessageTexts().join(", ").toStdString();
    }
    bool BecomesIdle() {
        return QTest::qWaitFor([&] { return !program->run.IsRunning(); }, 10000);
    }
    // Shows a modal window of the program through its menu entry and runs `whileShown` once the
    // window manager made it the active window.
    void WithModalActive(const QString& entry, QWidget& window,
                         const std::function<void()>& whileShown) {
        bool wasActive = false;
        WhenModalIsUp([&] {
            wasActive = BecomesActive(window);
            whileShown();
        });
        Action(entry)->trigger();
        EXPECT_TRUE(wasActive);
    }
};

// However a run ended, and whichever window was active then, the next RUN clicked follows the
// new data: the click never leaves the "Screen Width" edit, which would pause the display.
TEST_F(DesktopFocusTest, NextRunFollowsTheDataWhateverEndedTheRun) {
    testing::PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    const struct {
        const char* how;
        QString device;
        std::function<void()> endRun;
    } cases[] = {
        {"STOP clicked", kDemoDevice, [this] { RealClick(*Button("Stop")); }},
        {"device lost while the protocol help is active", pty.SlavePath(),
         [this, &pty] {
             WithModalActive("CommunicationProcole1", program->ProtocolForm(), [&] {
                 pty.CloseMaster();
                 EXPECT_TRUE(BecomesIdle());
                 RealKey("Escape");
             });
         }},
        {"terminal opened from the menu, closed by the window manager", kDemoDevice,
         [this] {
             WithModalActive("DuzEzoruZevazired1", program->Terminal(), [] { RealKey("alt+F4"); });
         }},
        {"failed reopen from the port dialog", kDemoDevice,
         [this] {
             program->portSettings.DevicePath = "/dev/tracelet-no-such-port";
             WithModalActive("CommunicationNoSetup1", program->CommForm(), [&] {
                 RealClick(*program->CommForm().findChild<QPushButton*>("Button1"));
             });
         }},
    };
    for (const auto& endCase : cases) {
        SCOPED_TRACE(endCase.how);
        Start();
        ClickRun(endCase.device);
        EXPECT_EQ(QApplication::focusWidget(), Button("Stop"));

        endCase.endRun();
        ASSERT_TRUE(BecomesIdle());
        ASSERT_TRUE(BecomesActive(Window()));
        dialogs.Clear();

        ClickRun(kDemoDevice);
        EXPECT_TRUE(program->plot.XAxis().TrackingEnabled()) << "the new run is followed";
        EXPECT_FALSE(Action("ToolButton_Resume")->isEnabled());
        EXPECT_TRUE(PointsArrive());
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
        CloseProgram();
    }
}

}  // namespace
}  // namespace tracelet
