/*
 * These tests record a run's frames to a CSV file through the main window fixture. A test queues
 * the file dialog's answer, triggers Record1, and then starts a DEMO run with channel 1 on the
 * counter address. Afterwards it checks the record panel, the Record1 and StopRecording1 actions,
 * the files left in the folder and the message texts. RecordedChannel1 parses a finished file and
 * fails the test if X ever skips or repeats. The full-disk case holds a FileSizeLimit in scope
 * while recording starts, so writes to the file fail while the run continues.
 */
#include "MainWindowFixture.h"

#include "CliProcess.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QLabel>

namespace tracelet {
namespace {

constexpr auto kFrameCounterAddress = "20000008";

// Channel 1 of a recorded file, whose X counts on by one from wherever the run stood.
std::vector<std::int16_t> RecordedChannel1(const QByteArray& bytes) {
    // A file that ends with a newline splits into a final empty element, so a nonempty last
    // element means the last row was cut off.
    QList<QByteArray> rows = bytes.split('\n');
    EXPECT_TRUE(rows.takeLast().isEmpty()) << "the last row is whole";
    // The isEmpty check comes first, so takeFirst is never called on an empty list; the first row
    // is the header.
    EXPECT_TRUE(!rows.isEmpty() && rows.takeFirst().startsWith("x,"));
    std::vector<std::int16_t> values;
    // -1 means "no row yet", so the first X may be any value. With X 500, 501, 503 the loop fails
    // at 503 and returns two values.
    std::int64_t previousX = -1;
    for (const QByteArray& row : rows) {
        const QList<QByteArray> cells = row.split(',');
        const std::int64_t x = cells[0].toLongLong();
        if (previousX >= 0 && x != previousX + 1) {
            ADD_FAILURE() << "row '" << row.toStdString() << "' after X " << previousX;
            break;
        }
        previousX = x;
        values.push_back(static_cast<std::int16_t>(cells[1].toInt()));
    }
    return values;
}

class RecordingTest : public MainWindowTest {
  protected:
    // DEMO at 625000 baud with channel 1 on the target's frame counter.
    void StartCounterRun() {
        program->portSettings.BaudRate = 625000;
        program->portSettings.DevicePath = kDemoDevice;
        for (int channel = 0; channel < 4; ++channel) {
            Edit(QStringLiteral("Edit%1").arg(channel + 1))->setText(kDemoAddresses[channel]);
        }
        // This runs after the loop and overwrites the demo address it put in Edit1.
        Edit("Edit1")->setText(kFrameCounterAddress);
        Button("Run")->click();
        // If the run did not start, the failure shows the messages the dialogs collected.
        ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
    }
    void StartRecording(const QString& path) {
        // The answer is queued before the trigger because the action opens the file dialog, which
        // takes it.
        dialogs.QueueFileAnswer(path);
        Action("Record1")->trigger();
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files); }
    void WriteOld(const QString& path) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // This known content shows later whether a failed or empty recording left the target
        // untouched.
        old.write("previous\n");
    }
};

TEST_F(RecordingTest, RecordsEveryFrameOfTheNextRunUntilStop) {
    Start();
    auto* panel = Find<QLabel>("RecordPanel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(Action("StopRecording1")->isEnabled());
    const QString path = folder.filePath("run.csv");
    // Asked for while idle: the rows start with the next RUN.
    StartRecording(path);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(Action("Record1")->isEnabled());
    EXPECT_TRUE(Action("StopRecording1")->isEnabled());

    StartCounterRun();
    ASSERT_TRUE(PointsArrive());
    // Name, size and duration, as the flushes go on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->text().contains("KiB"); }, 5000))
        << panel->text().toStdString();
    EXPECT_TRUE(panel->text().startsWith("REC run.csv  ")) << panel->text().toStdString();
    Button("Stop")->click();
    ExpectIdle();

    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(Action("Record1")->isEnabled());
    EXPECT_TRUE(Files().contains("run.csv"));
    // A recording that was stopped normally leaves no ".part" file beside the final name.
    EXPECT_TRUE(Files().filter(".part").isEmpty()) << Files().join(", ").toStdString();
    const std::vector<std::int16_t> values = RecordedChannel1(ReadFile(path));
    // Recording was armed before RUN, so the row count must equal the frames decoded from the
    // first one on.
    EXPECT_EQ(values.size(), program->run.FramesDecoded()) << "every frame of the run";
    cli::ExpectContinuousCounter(values);
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join(", ").toStdString();
}

TEST_F(RecordingTest, AFullDiskStopsTheRecordingNotTheRun) {
    Start();
    const QString path = folder.filePath("full.csv");
    WriteOld(path);
    StartCounterRun();
    {
        // The limit holds only inside this block; the run had already started without it, so only
        // the recording's writes hit the 256 KiB cap.
        const testing::FileSizeLimit limit(256 * 1024);
        StartRecording(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }, 10000));
    }
    const QString message = dialogs.MessageTexts().join(", ");
    EXPECT_TRUE(message.startsWith("Can't write file " + path)) << message.toStdString();
    EXPECT_TRUE(message.contains(path + ".part")) << message.toStdString();
    EXPECT_FALSE(Find<QLabel>("RecordPanel")->isVisible());
    EXPECT_TRUE(Action("Record1")->isEnabled());

    EXPECT_TRUE(program->run.IsRunning());
    const std::int32_t before = program->traces.GetCount();
    // Traces that keep growing after the message show that the failure stopped only the recording.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->traces.GetCount() != before; }, 3000));
    Button("Stop")->click();
    // The target keeps its old content, and the written rows stay in the ".part" file.
    EXPECT_EQ(ReadFile(path), "previous\n");
    EXPECT_GT(ReadFile(path + ".part").size(), 0);
}

TEST_F(RecordingTest, NothingRecordedLeavesThePreviousFile) {
    Start();
    const QString path = folder.filePath("kept.csv");
    WriteOld(path);
    StartRecording(path);
    // Stopping before any run has recorded nothing, so the old file is kept.
    Action("StopRecording1")->trigger();
    EXPECT_EQ(ReadFile(path), "previous\n");

    // A folder is no file to record to: said at once, nothing armed.
    StartRecording(folder.path());
    // Comparing the whole list checks that exactly one message came, and that it came at once.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList("Can't write file " + folder.path()));
    EXPECT_TRUE(Action("Record1")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("RecordPanel")->isVisible());
    EXPECT_TRUE(Files().filter(".part").isEmpty()) << Files().join(", ").toStdString();
}

}  // namespace
}  // namespace tracelet
