#include "MainWindowFixture.h"
#include "app/xy/XyDock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

#include <cmath>

namespace tracelet {
namespace {

class XyDockTest : public MainWindowTest {
  protected:
    XyDock* Dock() { return Find<XyDock>("XyDock"); }
    bool FrameHas(std::size_t points) {
        return QTest::qWaitFor([&] { return Dock()->Frame().x.size() == points; }, 10000);
    }
};

// The DEMO sine against its cosine: while the run goes on the dock shows the newest points (as
// many as asked for) on a circle, with the channels' titles; hidden, it stops refreshing; its
// choices come back at the next start.
TEST_F(XyDockTest, DrawsTheDemoCircleLiveAndKeepsItsChoices) {
    Start();
    program->channelConfigs[0].Title = "Sine";
    program->channelConfigs[1].Title = "Cosine";
    Action("ShowXy")->trigger();
    ASSERT_TRUE(Dock()->isVisible());
    program->portSettings.DevicePath = kDemoDevice;
    program->portSettings.BaudRate = 625000;
    Edit("Edit1")->setText("20000000");
    Edit("Edit2")->setText("2000000A");
    Button("Run")->click();
    ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
    if (Action("ToolButton_Resume")->isEnabled()) {
        Action("ToolButton_Resume")->trigger();
    }

    // Past the zeros the run starts the plot with.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const XyFrame& shown = Dock()->Frame();
            return shown.x.size() == 2000 && std::hypot(shown.x[0], shown.y[0]) > 19000;
        },
        10000))
        << Dock()->Frame().x.size();
    const XyFrame& frame = Dock()->Frame();
    EXPECT_EQ(frame.xTitle, "Sine");
    EXPECT_EQ(frame.yTitle, "Cosine");
    for (std::size_t i = 0; i < frame.x.size(); ++i) {
        ASSERT_NEAR(std::hypot(frame.x[i], frame.y[i]), 20000.0, 2.0) << "point " << i;
    }
    const double newest = frame.x.back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock()->Frame().x.back() != newest; }, 5000))
        << "live while running";

    // The lists follow the channels' titles.
    program->channelConfigs[2].Title = "Saw";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Find<QComboBox>("XyXChannel")->itemText(2) == "Saw"; }, 5000));

    auto* points = Find<QSpinBox>("XyPoints");
    points->setValue(500);
    emit points->editingFinished();
    Find<QCheckBox>("XyEqualScales")->click();
    ASSERT_TRUE(FrameHas(500));
    EXPECT_TRUE(Dock()->Frame().equalScales);

    Action("ShowXy")->trigger();
    ASSERT_FALSE(Dock()->isVisible());
    const double hidden = Dock()->Frame().x.back();
    QTest::qWait(600);
    EXPECT_EQ(Dock()->Frame().x.back(), hidden) << "no refresh while hidden";
    Button("Stop")->click();
    CloseProgram();
    EXPECT_TRUE(ReadFile(MeasureSettingsPath()).contains("[XY]"));

    Start();
    EXPECT_EQ(Find<QSpinBox>("XyPoints")->value(), 500);
    EXPECT_TRUE(Find<QCheckBox>("XyEqualScales")->isChecked());
    EXPECT_EQ(Find<QComboBox>("XyYChannel")->currentIndex(), 1);
}

}  // namespace
}  // namespace tracelet
