/*
 * Drives the "Target features" switch through the main window and checks what goes over the wire.
 * With it off, a run on a pseudo-terminal sends exactly the address frame that BuildAddressFrame
 * gives for the program's link mode. With it on, HELLO follows that frame, and a peer that stays
 * silent brings the no-extension message and panel text. A second test runs DEMO with the time
 * axis on, and checks that the stated period reaches the panel, the CSV header and the settings
 * file written at close.
 */
#include "MainWindowFixture.h"
#include "PseudoTerminal.h"
#include "acquisition/LinkProtocol.h"
#include "acquisition/TargetFrames.h"
#include "acquisition/TargetLink.h"

#include <QLabel>

namespace tracelet {
namespace {

class TargetFeaturesTest : public MainWindowTest {
  protected:
    QLabel* Panel() { return Find<QLabel>("TargetPanel"); }
    // Any test step after this helper can rely on the window being idle, because the assertion
    // fails the test when the run did not end.
    void Stop() {
        Button("Stop")->click();
        ASSERT_FALSE(program->run.IsRunning());
    }
};

// Copies the span's bytes into a QByteArray so that sent and expected bytes can be compared as
// hex; a 10-byte view gives a 10-byte array.
QByteArray Bytes(std::span<const std::uint8_t> view) {
    return {reinterpret_cast<const char*>(view.data()), static_cast<qsizetype>(view.size())};
}

// Off, a run writes the address frame and nothing else, as a target without the extension
// expects; on, HELLO follows it, and a peer that never answers is named as lacking the extension.
TEST_F(TargetFeaturesTest, OffSendsOnlyTheAddressFrameOnGreetsTheTarget) {
    testing::PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    Start();
    QAction* features = Action("TargetFeatures1");
    EXPECT_EQ(features->text(), "Target features");
    EXPECT_FALSE(features->isChecked()) << "off by default";
    EXPECT_FALSE(Panel()->isVisible());
    program->portSettings.DevicePath = pty.SlavePath();
    Edit("Edit1")->setText("20000000");
    // Only the first flag is true, because only Edit1 holds an address. The frame uses the
    // program's own link mode, so it matches whatever mode the run uses.
    const QByteArray addressFrame = Bytes(
        BuildAddressFrame({0x20000000, 0, 0, 0}, {true, false, false, false}, program->linkMode)
            .View());

    Button("Run")->click();
    ASSERT_TRUE(program->run.IsRunning());
    QByteArray sent = pty.ReceiveAtLeast(addressFrame.size());
    // The extra half second of reading catches any byte that would follow the frame, so the
    // equality below shows that nothing else was sent.
    sent += pty.ReceiveAvailable(std::chrono::milliseconds(500));
    EXPECT_EQ(sent.toHex(), addressFrame.toHex());
    Stop();
    EXPECT_EQ(pty.ReceiveAvailable(std::chrono::milliseconds(200)), QByteArray())
        << "STOP sends nothing either";
    EXPECT_TRUE(dialogs.Messages().empty());

    features->trigger();
    EXPECT_TRUE(Panel()->isVisible());
    Button("Run")->click();
    ASSERT_TRUE(program->run.IsRunning());
    EXPECT_FALSE(features->isEnabled()) << "the choice waits for the next run";
    const QByteArray hello = Bytes(HelloCommand(program->linkMode).View());
    // The address frame comes first and HELLO second; the hex comparison also checks that order.
    sent = pty.ReceiveAtLeast(addressFrame.size() + hello.size());
    EXPECT_EQ(sent.toHex(), (addressFrame + hello).toHex());
    // The no-extension verdict comes only after the peer has stayed silent for a while, so the
    // wait here is long.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Messages().empty(); }, 20000));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{TargetLink::kNoExtensionText});
    EXPECT_EQ(Panel()->text(), "Target: no extension");
    Stop();
    EXPECT_TRUE(features->isEnabled());
}

// DEMO states its period: with the time axis on, times are the target's, the panel and the
// CSV header say where they come from, and the choice is kept in tracelet.ini.
TEST_F(TargetFeaturesTest, TheStatedPeriodTimesTheAxisAndTheCsvExport) {
    Start();
    Action("TargetFeatures1")->trigger();
    Action("TimeAxis")->trigger();
    StartDemoRun();
    // The stated period arrives only after DEMO has answered, so the source starts out as
    // something other than Stated.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return program->measurement.Period().Source() == PeriodSource::Stated; }, 10000))
        << dialogs.MessageTexts().join(", ").toStdString();
    EXPECT_EQ(program->measurement.TimeAxisPeriod(), 1e-3);
    EXPECT_TRUE(Panel()->text().contains("period 1 ms, used for the time axis"))
        << Panel()->text().toStdString();
    EXPECT_TRUE(Panel()->text().contains("writes")) << Panel()->text().toStdString();
    ASSERT_TRUE(PointsArrive());
    Stop();

    const QString csv = folder.filePath("timed.csv");
    dialogs.QueueFileAnswer(csv);
    Action("ExportCsv1")->trigger();
    const QByteArray header = ReadFile(csv).split('\n').first();
    // value(1) is the second column, and it gives an empty array rather than failing when the
    // header has fewer cells.
    EXPECT_EQ(header.split(',').value(1), "t [s] (stated period 0.001 s)");

    CloseProgram();
    EXPECT_TRUE(ReadFile(MeasureSettingsPath()).contains("[Target]\nFeatures=true\n"));
    Start();
    EXPECT_TRUE(Action("TargetFeatures1")->isChecked()) << "kept for the next start";
    Action("TargetFeatures1")->trigger();
    EXPECT_FALSE(Panel()->isVisible());
    // Turning the features off returns the period's source to the measured one.
    EXPECT_EQ(program->measurement.Period().Source(), PeriodSource::Measured);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
}

}  // namespace
}  // namespace tracelet
