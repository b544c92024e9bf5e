#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "files/CaptureFile.h"
#include "plot/PlotColors.h"
#include "plot/PlotModel.h"
#include "plot/PlotWidget.h"
#include "target/DemoMemory.h"

#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>

#include <cmath>

namespace tracelet {
namespace {

// The DEMO square wave on CH2 steps between -10000 and +10000 every half period.
constexpr double kSquarePeriod = 400.0;
constexpr int kScreenWidth = 1000;

class TriggerBarTest : public MainWindowTest {
  protected:
    // A DEMO run at full speed with a short screen, the trigger bar shown, Resume pressed so
    // the display is live.
    void StartTriggeredRun(const QString& mode) {
        Start();
        program->portSettings.BaudRate = 625000;
        TypeInto("Edit5", QString::number(kScreenWidth));
        QTest::mouseClick(ToolButton("ToolButton_Resume"), Qt::LeftButton);
        Action("Trigger1")->trigger();
        PickEntry(*Find<QComboBox>("TriggerSource"), "CH2");
        PickEntry(*Find<QComboBox>("TriggerMode"), mode);
        StartDemoRun();
    }
    QToolButton* ToolButton(const char* name) {
        return Find<QToolButton>(QString::fromLatin1(name));
    }
    const PlotModel& Model() { return program->plot; }
    QString Status() { return Find<QLabel>("TriggerStatus")->text(); }
    std::optional<double> EventX() {
        const auto& marks = Model().GetTriggerMarks();
        return marks ? marks->eventX : std::nullopt;
    }
    bool Triggered() {
        return QTest::qWaitFor([&] { return EventX().has_value(); }, 10000);
    }
    // The CH2 word at X, which counts from 0 since RUN.
    std::int16_t SquareAt(double x) {
        const ChannelTrace& trace = program->traces[1];
        return trace.SampleAtSequence(static_cast<std::uint64_t>(x - trace.SequenceX(0)));
    }
    // Views on rising edges of the square lie whole periods apart: the picture stands still.
    void ExpectSamePicture(double xMin, double before) {
        EXPECT_EQ(std::fmod(xMin - before, kSquarePeriod), 0.0) << xMin << " vs " << before;
    }
};

TEST_F(TriggerBarTest, NormalModeHoldsEachRisingEdgeAtThePreTriggerShare) {
    StartTriggeredRun("Normal");
    ASSERT_TRUE(Triggered()) << Status().toStdString();
    const double event = *EventX();
    EXPECT_LT(SquareAt(event - 1), 0);
    EXPECT_GE(SquareAt(event), 0);
    EXPECT_EQ(Model().XAxis().Span(), kScreenWidth);
    EXPECT_EQ(Model().XAxis().Min(), event - kScreenWidth / 2);
    EXPECT_EQ(Status(), "Triggered");

    // Later events replace the picture with the same one; it never scrolls in between.
    const double first = Model().XAxis().Min();
    for (int look = 0; look < 500 && Model().XAxis().Min() == first; ++look) {
        QTest::qWait(10);
        ExpectSamePicture(Model().XAxis().Min(), first);
    }
    EXPECT_GT(Model().XAxis().Min(), first) << "new edges are shown as they come";

    // The event line and the level line are drawn in the trigger's colour.
    const QImage frame = Find<PlotWidget>("iPlot")->grab().toImage();
    const QRect area = Model().DataArea();
    int triggerPixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            triggerPixels += frame.pixelColor(x, y) == PlotColors::Trigger() ? 1 : 0;
        }
    }
    EXPECT_GT(triggerPixels, area.height() / 3 + area.width() / 3);
}

// A derived channel triggers on its own values: -CH2 rises where the square falls. It is a source
// only while defined and only for the PC's trigger.
TEST_F(TriggerBarTest, ADerivedChannelTriggersOnItsOwnValues) {
    Start();
    DefineExpression(1, "-CH2", "inverted");
    auto* source = Find<QComboBox>("TriggerSource");
    auto* entries = qobject_cast<QStandardItemModel*>(source->model());
    EXPECT_EQ(source->itemText(5), "D2 inverted");
    EXPECT_TRUE(entries->item(5)->isEnabled());
    EXPECT_FALSE(entries->item(4)->isEnabled()) << "D1 is off";

    program->portSettings.BaudRate = 625000;
    TypeInto("Edit5", QString::number(kScreenWidth));
    QTest::mouseClick(ToolButton("ToolButton_Resume"), Qt::LeftButton);
    Action("Trigger1")->trigger();
    PickEntry(*source, "D2 inverted");
    PickEntry(*Find<QComboBox>("TriggerMode"), "Normal");
    StartDemoRun();
    ASSERT_TRUE(Triggered()) << Status().toStdString();
    const double event = *EventX();
    EXPECT_GE(SquareAt(event - 1), 0);
    EXPECT_LT(SquareAt(event), 0);
    EXPECT_EQ(Model().GetTriggerMarks()->channel, 5u);

    PickEntry(*Find<QComboBox>("TriggerOrigin"), "Target recorder");
    EXPECT_FALSE(entries->item(5)->isEnabled()) << "the target knows nothing of D2";
}

TEST_F(TriggerBarTest, FallingEdgeAndPreTriggerShareMoveTheEvent) {
    StartTriggeredRun("Normal");
    PickEntry(*Find<QComboBox>("TriggerEdge"), "Falling");
    auto* pre = Find<QSpinBox>("TriggerPre");
    pre->setFocus(Qt::TabFocusReason);
    pre->selectAll();
    QTest::keyClicks(pre, "20");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return EventX() && SquareAt(*EventX()) < 0 && SquareAt(*EventX() - 1) >= 0; },
        10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Model().XAxis().Min() == *EventX() - kScreenWidth / 5; }, 5000));
}

TEST_F(TriggerBarTest, SingleHoldsTheFirstEdgeUntilArmed) {
    StartTriggeredRun("Single");
    ASSERT_TRUE(Triggered());
    const double held = Model().XAxis().Min();
    QTest::qWait(300);
    EXPECT_EQ(Model().XAxis().Min(), held);
    EXPECT_EQ(Status(), "Triggered");
    EXPECT_TRUE(program->run.IsRunning()) << "the run goes on filling the rings";

    QTest::mouseClick(Find<QPushButton>("TriggerArm"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model().XAxis().Min() != held; }, 5000));
    ExpectSamePicture(Model().XAxis().Min(), held);
}

TEST_F(TriggerBarTest, PauseZoomAndUnZoomStillAct) {
    StartTriggeredRun("Normal");
    ASSERT_TRUE(Triggered());
    QTest::mouseClick(ToolButton("ToolButton_Pause"), Qt::LeftButton);
    const double paused = Model().XAxis().Min();
    QTest::qWait(300);
    EXPECT_EQ(Model().XAxis().Min(), paused) << "the user's pause outranks the trigger";

    // Zooming records the trigger picture, so Un Zoom comes back to it.
    QTest::mouseClick(ToolButton("ToolButton_ZoomIn"), Qt::LeftButton);
    EXPECT_NE(Model().XAxis().Span(), kScreenWidth);
    QTest::mouseClick(ToolButton("ToolButton_UnZoom"), Qt::LeftButton);
    EXPECT_EQ(Model().XAxis().Min(), paused);
    EXPECT_EQ(Model().XAxis().Span(), kScreenWidth);

    QTest::mouseClick(ToolButton("ToolButton_Resume"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model().XAxis().Min() != paused; }, 5000));
    ExpectSamePicture(Model().XAxis().Min(), paused);
}

TEST_F(TriggerBarTest, AutoScrollsWithoutEdgesAndTurningOffRestoresScrolling) {
    StartTriggeredRun("Auto");
    // Above the square: no edge ever comes, so Auto scrolls as without a trigger.
    TypeInto("TriggerLevel", "20000");
    const auto followsNewest = [&] {
        const ChannelTrace& trace = program->traces[1];
        const double newest = trace.SequenceX(trace.AppendedSinceClear() - 1);
        return Model().XAxis().Max() >= newest && Model().XAxis().Min() < newest;
    };
    const double before = Model().XAxis().Min();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model().XAxis().Min() > before + 4000; }, 5000));
    EXPECT_TRUE(followsNewest());
    EXPECT_EQ(Status().toStdString(), "Armed");
    EXPECT_FALSE(EventX());

    // Back on the square in Normal, then the trigger off: scrolling as before.
    TypeInto("TriggerLevel", "0");
    PickEntry(*Find<QComboBox>("TriggerMode"), "Normal");
    ASSERT_TRUE(Triggered());
    Action("Trigger1")->trigger();
    EXPECT_FALSE(Find<QWidget>("TriggerBar")->isVisible());
    EXPECT_FALSE(Model().GetTriggerMarks());
    const double off = Model().XAxis().Min();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model().XAxis().Min() > off + 4000; }, 5000));
    EXPECT_TRUE(followsNewest());
}

TEST_F(TriggerBarTest, BadNumbersAreRefusedAndTheSettingsAreKeptForTheNextStart) {
    Start();
    Action("Trigger1")->trigger();
    TypeInto("TriggerLevel", "1.5");
    PickEntry(*Find<QComboBox>("TriggerSource"), "CH3");
    PickEntry(*Find<QComboBox>("TriggerMode"), "Single");
    for (const char* typed : {"abc", "", "1e999"}) {
        TypeInto("TriggerLevel", typed);
        EXPECT_EQ(dialogs.MessageTexts().value(0), "Invalid Trigger Level") << typed;
        EXPECT_EQ(Edit("TriggerLevel")->text(), "1.5") << typed;
        dialogs.Clear();
    }
    TypeInto("TriggerHysteresis", "-1");
    EXPECT_EQ(dialogs.MessageTexts().value(0), "Invalid Trigger Hysteresis");
    EXPECT_EQ(Edit("TriggerHysteresis")->text(), "0");

    CloseProgram();
    Start();
    EXPECT_EQ(Edit("TriggerLevel")->text(), "1.5");
    EXPECT_EQ(Find<QComboBox>("TriggerSource")->currentText(), "CH3");
    EXPECT_EQ(Find<QComboBox>("TriggerMode")->currentText(), "Single");
    EXPECT_FALSE(Action("Trigger1")->isChecked()) << "the trigger starts off, as the plain program";
}

// A file opened while the trigger holds a picture shows its points: the picture held belonged to
// the run, and the trigger looks for edges again in what the next run brings.
TEST_F(TriggerBarTest, OpenedFileShowsWhileAPictureIsHeld) {
    StartTriggeredRun("Normal");
    ASSERT_TRUE(Triggered()) << Status().toStdString();
    Button("Stop")->click();

    constexpr int kFilePoints = 300;
    auto shortCapture = std::make_unique<ChannelTraces>();
    shortCapture->SetRingBufferSize(kFilePoints);
    for (int i = 0; i < kFilePoints; ++i) {
        shortCapture->AddPoint(i, {100, 200, 300, 400});
    }
    const QString path = folder.filePath("short.dat");
    ASSERT_TRUE(SaveCaptureFile(path, *shortCapture, program->channelConfigs));
    dialogs.QueueFileAnswer(path);
    Action("LoadData1")->trigger();
    ASSERT_EQ(program->traces.GetCount(), kFilePoints)
        << dialogs.MessageTexts().join(", ").toStdString();

    EXPECT_LE(Model().XAxis().Min(), kFilePoints - 1);
    EXPECT_GE(Model().XAxis().Max(), kFilePoints - 1) << "the newest point of the file is in view";
    EXPECT_FALSE(EventX()) << "no event line of the finished run";
    EXPECT_EQ(Status().toStdString(), "Armed");
}

}  // namespace
}  // namespace tracelet
