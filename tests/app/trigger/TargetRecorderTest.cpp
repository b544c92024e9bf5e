#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "acquisition/TargetLink.h"
#include "files/CsvImport.h"
#include "files/NativePath.h"
#include "plot/PlotModel.h"
#include "target/DemoMemory.h"

#include <QLabel>
#include <QSpinBox>
#include <QToolBar>

namespace tracelet {
namespace {

using target::DemoMemory;

// Whether CH3's words are the DEMO sawtooth at every `divider`-th monitor call.
::testing::AssertionResult FollowsSawtooth(const ChannelTrace& trace, int divider) {
    DemoMemory model;
    // One period of the sawtooth holds each word once: the first sample finds its phase.
    std::int64_t start = 0;
    while (start < 256 && static_cast<std::int16_t>(
                              model.Read(DemoMemory::kSawtoothAddress, start)) != trace.Sample(0)) {
        ++start;
    }
    for (std::int32_t i = 0; i < trace.GetCount(); ++i) {
        const auto expected = static_cast<std::int16_t>(
            model.Read(DemoMemory::kSawtoothAddress, start + std::int64_t{i} * divider));
        if (trace.Sample(i) != expected) {
            return ::testing::AssertionFailure()
                   << "sample " << i << " is " << trace.Sample(i) << ", not " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

class TargetRecorderTest : public MainWindowTest {
  protected:
    // A DEMO run at full speed with the recorder as the trigger's source, triggered on `source`.
    void StartRecorderRun(const QString& source, int samples, int divider, int prePercent) {
        Start();
        program->portSettings.BaudRate = 625000;
        Action("TargetFeatures1")->setChecked(true);
        Action("Trigger1")->trigger();
        PickEntry(*Find<QComboBox>("TriggerOrigin"), "Target recorder");
        PickEntry(*Find<QComboBox>("TriggerSource"), source);
        Find<QSpinBox>("TriggerPre")->setValue(prePercent);
        Find<QSpinBox>("RecorderSamples")->setValue(samples);
        Find<QSpinBox>("RecorderDivider")->setValue(divider);
        StartDemoRun();
        link = Window().findChild<TargetLink*>("TargetLink");
        ASSERT_NE(link, nullptr);
        QObject::connect(link, &TargetLink::BurstReceived,
                         [this](const Burst& burst) { bursts.push_back(burst); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->Info().has_value(); }, 10000))
            << dialogs.MessageTexts().join(", ").toStdString();
    }
    QString Status() { return Find<QLabel>("RecorderStatus")->text(); }
    // Whether the bar offers the control (on a narrow window it may sit in the bar's overflow).
    bool InBar(const QString& name) {
        auto* bar = Find<QToolBar>("TriggerBar");
        for (QAction* entry : bar->actions()) {
            if (bar->widgetForAction(entry) == Find<QWidget>(name)) {
                return entry->isVisible();
            }
        }
        return false;
    }
    bool BurstsArrive(std::size_t count) {
        return QTest::qWaitFor([&] { return bursts.size() >= count; }, 20000);
    }
    std::int16_t Word(int channel, int index) { return program->traces[channel].Sample(index); }

    TargetLink* link = nullptr;
    std::vector<Burst> bursts;
};

TEST_F(TargetRecorderTest, ASingleBurstOnTheSquareWaveReplacesThePlotAndHolds) {
    StartRecorderRun("CH2", 800, 1, 25);
    // DEMO states its period: the divider shows as the time between samples.
    EXPECT_TRUE(Find<QLabel>("RecorderPeriod")->text().startsWith(" = "))
        << Find<QLabel>("RecorderPeriod")->text().toStdString();
    Button("RecorderArm")->click();
    ASSERT_TRUE(BurstsArrive(1)) << Status().toStdString();
    ASSERT_TRUE(bursts[0].Whole);
    EXPECT_TRUE(Status().startsWith("Done, line time ")) << Status().toStdString();

    // The traces hold the burst alone, one point per monitor call from 0.
    ASSERT_EQ(program->traces.GetCount(), 800);
    const ChannelTrace& square = program->traces[1];
    for (int i = 0; i < 800; ++i) {
        EXPECT_EQ(square.GetDataX(i), i);
        EXPECT_EQ(Word(1, i), bursts[0].Samples[static_cast<std::size_t>(i)][1]);
    }
    EXPECT_TRUE(FollowsSawtooth(program->traces[2], 1)) << "every monitor call is there";
    // The rising edge sits at the pre-trigger share, and the mark is on it.
    ASSERT_EQ(bursts[0].TriggerIndex, 200);
    EXPECT_LT(Word(1, 199), 0);
    EXPECT_GE(Word(1, 200), 0);
    const auto& marks = program->plot.GetTriggerMarks();
    ASSERT_TRUE(marks.has_value());
    EXPECT_EQ(marks->eventX, 200.0);
    EXPECT_EQ(marks->channel, 1u);
    EXPECT_EQ(program->plot.XAxis().Min(), 0.0);
    EXPECT_EQ(program->plot.XAxis().Span(), 800.0);

    // Single asks for nothing more; live frames no longer join the burst.
    EXPECT_EQ(link->State(), RecordState::Idle);
    const std::uint64_t frames = program->run.BytesReceived();
    const std::uint64_t decoded = program->run.FramesDecoded();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return program->run.BytesReceived() > frames + 900; }, 10000));
    EXPECT_EQ(program->traces.GetCount(), 800);
    EXPECT_GE(program->run.FramesDecoded(), decoded + 90) << "the link's health counts them";
    EXPECT_EQ(bursts.size(), 1u);

    // Arm asks again.
    Button("RecorderArm")->click();
    EXPECT_TRUE(BurstsArrive(2));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join(", ").toStdString();
}

TEST_F(TargetRecorderTest, NormalArmsAgainAfterEachBurstWithTheDividersTimeAxis) {
    StartRecorderRun("CH2", 300, 3, 50);
    PickEntry(*Find<QComboBox>("RecorderMode"), "Normal");
    Button("RecorderArm")->click();
    ASSERT_TRUE(BurstsArrive(3)) << Status().toStdString();
    for (const Burst& burst : bursts) {
        EXPECT_TRUE(burst.Whole);
        EXPECT_EQ(burst.Divider, 3);
        ASSERT_EQ(burst.TriggerIndex, 150);
        EXPECT_LT(burst.Samples[149][1], 0);
        EXPECT_GE(burst.Samples[150][1], 0);
    }
    ASSERT_GE(program->traces.GetCount(), 300);
    EXPECT_EQ(program->traces[0].GetDataX(1), 1.0);
    EXPECT_TRUE(FollowsSawtooth(program->traces[2], 3));
    EXPECT_EQ(program->plot.GetTriggerMarks()->eventX, 150.0);
    EXPECT_NE(link->State(), RecordState::Idle) << "the next burst is asked for";
    // The time axis counts three monitor periods a sample, whatever the line's rate.
    const SamplePeriod& period = program->measurement.Period();
    ASSERT_TRUE(period.StatedSeconds());
    EXPECT_DOUBLE_EQ(*period.Seconds(), 3 * *period.StatedSeconds());

    // Back to the PC trigger: the recording ends and live frames show again.
    PickEntry(*Find<QComboBox>("TriggerOrigin"), "PC");
    EXPECT_FALSE(period.BurstDivider());
    const std::int32_t count = program->traces.GetCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->traces.GetCount() > count + 100; }, 10000));
}

TEST_F(TargetRecorderTest, AWrittenSetpointTriggersAndTheResponseIsRecordedWhole) {
    Start();
    Edit("Edit1")->setText("20000010");
    Edit("Edit2")->setText("20000012");
    program->portSettings.BaudRate = 625000;
    Action("TargetFeatures1")->setChecked(true);
    Action("Trigger1")->trigger();
    PickEntry(*Find<QComboBox>("TriggerOrigin"), "Target recorder");
    PickEntry(*Find<QComboBox>("TriggerSource"), "CH1");
    TypeInto("TriggerLevel", "500");
    Find<QSpinBox>("TriggerPre")->setValue(10);
    Find<QSpinBox>("RecorderSamples")->setValue(400);
    program->portSettings.DevicePath = kDemoDevice;
    Button("Run")->click();
    link = Window().findChild<TargetLink*>("TargetLink");
    QObject::connect(link, &TargetLink::BurstReceived,
                     [this](const Burst& burst) { bursts.push_back(burst); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->Info().has_value(); }, 10000));

    Button("RecorderArm")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "Armed"; }, 10000));
    // Nothing written: nothing triggers.
    EXPECT_EQ(link->State(), RecordState::Armed);
    // Every live frame is at least one monitor call: after these the pre-trigger samples are
    // held, so the step is not taken before the recorder can keep what came before it.
    const std::uint64_t frames = program->run.FramesDecoded();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return program->run.FramesDecoded() > frames + 100; }, 10000));
    ASSERT_TRUE(link->Write(DemoMemory::kSetpointAddress, 2, 1000));
    ASSERT_TRUE(BurstsArrive(1)) << Status().toStdString();
    const Burst& burst = bursts[0];
    ASSERT_TRUE(burst.Whole);
    ASSERT_EQ(burst.TriggerIndex, 40);
    EXPECT_EQ(Word(0, 39), 0);
    EXPECT_EQ(Word(0, 40), 1000);
    for (int i = 1; i < 400; ++i) {
        const int before = Word(1, i - 1);
        EXPECT_EQ(Word(1, i), before + (Word(0, i - 1) - before) / 16) << "sample " << i;
    }
    EXPECT_GT(Word(1, 399), 900) << "the step response is there";
}

TEST_F(TargetRecorderTest, TheRecordingNumbersEachBurstInALastColumn) {
    StartRecorderRun("CH2", 200, 1, 50);
    const QString path = folder.filePath("bursts.csv");
    dialogs.QueueFileAnswer(path);
    Action("Record1")->trigger();
    PickEntry(*Find<QComboBox>("RecorderMode"), "Normal");
    Button("RecorderArm")->click();
    ASSERT_TRUE(BurstsArrive(2)) << Status().toStdString();
    Button("Stop")->click();

    QList<QByteArray> rows = ReadFile(path).split('\n');
    ASSERT_TRUE(rows.takeLast().isEmpty());
    const QByteArray header = rows.takeFirst();
    EXPECT_TRUE(header.endsWith(",burst")) << header.toStdString();
    // Live rows (0) come until the first burst; then each burst whole, numbered from 1.
    std::vector<std::vector<QList<QByteArray>>> byBurst(bursts.size() + 1);
    std::uint32_t last = 0;
    for (const QByteArray& row : rows) {
        const QList<QByteArray> cells = row.split(',');
        const std::uint32_t burst = cells.last().toUInt();
        ASSERT_GE(burst, last) << row.toStdString();
        ASSERT_LT(burst, byBurst.size()) << row.toStdString();
        last = burst;
        byBurst[burst].push_back(cells);
    }
    EXPECT_FALSE(byBurst[0].empty()) << "the live frames before the first burst";
    for (std::size_t b = 1; b < byBurst.size(); ++b) {
        ASSERT_EQ(byBurst[b].size(), 200u) << "burst " << b;
        for (std::size_t i = 0; i < 200; ++i) {
            const QList<QByteArray>& cells = byBurst[b][i];
            EXPECT_EQ(cells[0].toUInt(), i);
            // CH2 is the fourth cell from the end, before CH3, CH4 and the burst number.
            EXPECT_EQ(cells[cells.size() - 4].toInt(), bursts[b - 1].Samples[i][1]);
        }
    }
    // File > Open reads it back, without the numbers.
    const CsvLoadResult loaded = LoadCsvCapture(NativePath(path), {});
    ASSERT_TRUE(loaded.Contents.has_value()) << loaded.Message.toStdString();
    EXPECT_EQ(loaded.Contents->PointCount(), rows.size());
}

TEST_F(TargetRecorderTest, TheLevelInTheChannelsUnitsBecomesTheRawWordOnTheTarget) {
    // The DEMO sine on CH1 in volts, a word being a millivolt: 15 V is the word 15000.
    StartRecorderRun("CH1", 500, 1, 20);
    ChannelScaling volts = program->measurement.Scaling(0);
    volts.Gain = 0.001;
    volts.Unit = "V";
    program->measurement.SetScaling(0, volts);
    TypeInto("TriggerLevel", "15");
    Button("RecorderArm")->click();
    ASSERT_TRUE(BurstsArrive(1)) << Status().toStdString();
    ASSERT_EQ(bursts[0].TriggerIndex, 100);
    EXPECT_LT(Word(0, 99), 15000);
    EXPECT_GE(Word(0, 100), 15000);
}

TEST_F(TargetRecorderTest, ABurstWithALostFrameIsReportedAndNotShown) {
    StartRecorderRun("CH2", 100, 1, 50);
    ASSERT_TRUE(PointsArrive());
    const std::int32_t count = program->traces.GetCount();
    Burst broken;
    broken.Expected = 100;
    broken.Samples.resize(99);
    emit link->BurstReceived(broken);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"The burst lost frames (99 of 100 samples arrived); it is not shown"});
    EXPECT_GE(program->traces.GetCount(), count) << "the live picture stays";
    EXPECT_FALSE(program->plot.GetTriggerMarks().has_value());
}

TEST_F(TargetRecorderTest, ArmWithoutARunOrWithoutTheRecordersSourceAsksNothing) {
    Start();
    Action("Trigger1")->trigger();
    EXPECT_TRUE(InBar("TriggerArm"));
    EXPECT_FALSE(InBar("RecorderArm")) << "the PC trigger is the default";
    PickEntry(*Find<QComboBox>("TriggerOrigin"), "Target recorder");
    EXPECT_TRUE(InBar("RecorderArm"));
    EXPECT_FALSE(InBar("TriggerArm"));
    Button("RecorderArm")->click();
    Action("TargetFeatures1")->setChecked(true);
    Button("RecorderArm")->click();
    EXPECT_EQ(dialogs.MessageTexts(),
              (QStringList{"The recorder is on the target: tick Setup > Target features, then "
                           "press RUN",
                           "The recorder is on the target: press RUN first"}));
}

// The recorder's choices are kept with the trigger's, so the next start shows the same bar.
TEST_F(TargetRecorderTest, TheRecordersChoicesAreKeptWithTheTrigger) {
    Start();
    Action("Trigger1")->trigger();
    PickEntry(*Find<QComboBox>("TriggerOrigin"), "Target recorder");
    Find<QSpinBox>("RecorderSamples")->setValue(500);
    Find<QSpinBox>("RecorderDivider")->setValue(4);
    PickEntry(*Find<QComboBox>("RecorderMode"), "Normal");
    const TriggerSettings kept = program->measurement.Settings().Trigger;
    EXPECT_EQ(kept.Origin, TriggerOrigin::TargetRecorder);
    EXPECT_EQ(kept.Recorder, (RecorderSettings{500, 4, true}));

    CloseProgram();
    Start();
    Action("Trigger1")->trigger();
    EXPECT_EQ(Find<QComboBox>("TriggerOrigin")->currentText(), "Target recorder");
    EXPECT_TRUE(InBar("RecorderArm"));
    EXPECT_EQ(Find<QSpinBox>("RecorderSamples")->value(), 500);
    EXPECT_EQ(Find<QSpinBox>("RecorderDivider")->value(), 4);
    EXPECT_EQ(Find<QComboBox>("RecorderMode")->currentText(), "Normal");
}

}  // namespace
}  // namespace tracelet
