#include "MainWindowFixture.h"

#include "CliProcess.h"
#include "FileSizeLimit.h"
#include "PipeOpenWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

namespace tracelet {
namespace {

constexpr auto kFrameCounterAddress = "20000008";

// Channel 1 of a recorded file, whose X counts on by one from wherever the run stood.
std::vector<std::int16_t> RecordedChannel1(const QByteArray& bytes) {
    QList<QByteArray> rows = bytes.split('\n');
    EXPECT_TRUE(rows.takeLast().isEmpty()) << "the last row is whole";
    EXPECT_TRUE(!rows.isEmpty() && rows.takeFirst().startsWith("x,"));
    std::vector<std::int16_t> values;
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
        Edit("Edit1")->setText(kFrameCounterAddress);
        Button("Run")->click();
        ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
    }
    void StartRecording(const QString& path) {
        dialogs.QueueFileAnswer(path);
        Action("Record1")->trigger();
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files); }
    void WriteOld(const QString& path) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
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
    EXPECT_TRUE(Files().filter(".part").isEmpty()) << Files().join(", ").toStdString();
    const std::vector<std::int16_t> values = RecordedChannel1(ReadFile(path));
    EXPECT_EQ(values.size(), program->run.FramesDecoded()) << "every frame of the run";
    cli::ExpectContinuousCounter(values);
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join(", ").toStdString();
}

// A full disk stops the recording, not the run, and keeps the rows written so far under a name
// of their own that the message gives: a new one each time, never in place of an earlier rescue.
// A rescue opens with File > Open like any recording, its last row perhaps cut by the full disk.
TEST_F(RecordingTest, AFullDiskStopsTheRecordingNotTheRun) {
    Start();
    const QString path = folder.filePath("full.csv");
    WriteOld(path);
    StartCounterRun();
    QByteArray firstRescue;
    for (const QString& rescue :
         {folder.filePath("full.rescued-1.csv"), folder.filePath("full.rescued-2.csv")}) {
        SCOPED_TRACE(rescue.toStdString());
        dialogs.Clear();
        {
            const testing::FileSizeLimit limit(256 * 1024);
            StartRecording(path);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }, 10000));
        }
        EXPECT_EQ(dialogs.MessageTexts(),
                  QStringList("Can't write file " + path +
                              ": File too large\nThe recording has stopped; the rows written so "
                              "far are in " +
                              rescue + "."));
        EXPECT_FALSE(Find<QLabel>("RecordPanel")->isVisible());
        EXPECT_TRUE(Action("Record1")->isEnabled());
        EXPECT_GT(ReadFile(rescue).size(), 0);
        if (firstRescue.isEmpty()) {
            firstRescue = ReadFile(rescue);
        }
    }
    EXPECT_EQ(ReadFile(folder.filePath("full.rescued-1.csv")), firstRescue);

    EXPECT_TRUE(program->run.IsRunning());
    const std::int32_t before = program->traces.GetCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->traces.GetCount() != before; }, 3000));
    Button("Stop")->click();
    EXPECT_EQ(ReadFile(path), "previous\n");
    EXPECT_TRUE(Files().filter(".part").isEmpty()) << Files().join(", ").toStdString();

    // Every whole row of the rescue opens, in order; a cut last row is said and left out.
    dialogs.Clear();
    dialogs.QueueFileAnswer(folder.filePath("full.rescued-1.csv"));
    Action("LoadData1")->trigger();
    const qsizetype wholeRows = firstRescue.count('\n') - 1;
    ASSERT_EQ(program->traces.GetCount(), wholeRows)
        << dialogs.MessageTexts().join(", ").toStdString();
    if (!firstRescue.endsWith('\n')) {
        ASSERT_EQ(dialogs.MessageTexts().size(), 1);
        EXPECT_TRUE(dialogs.MessageTexts()[0].contains(
            QStringLiteral("the last line is cut off (the file ends inside a row) and was left "
                           "out; %1 whole rows were read")
                .arg(QLocale(QLocale::English).toString(wholeRows))))
            << dialogs.MessageTexts()[0].toStdString();
    } else {
        EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
    }
    std::vector<std::int16_t> opened;
    for (std::int32_t i = 0; i < program->traces.GetCount(); ++i) {
        opened.push_back(program->traces[0].Sample(i));
    }
    cli::ExpectContinuousCounter(opened);
}

TEST_F(RecordingTest, NothingRecordedLeavesThePreviousFile) {
    Start();
    const QString path = folder.filePath("kept.csv");
    WriteOld(path);
    StartRecording(path);
    Action("StopRecording1")->trigger();
    EXPECT_EQ(ReadFile(path), "previous\n");

    // A folder or a named pipe is no file to record to: said at once, nothing armed.
    const QString pipe = folder.filePath("pipe.csv");
    testing::PipeOpenWatch watch(pipe.toStdString());
    const struct {
        QString path;
        const char* why;
    } cases[] = {{folder.path(), "Is a directory"}, {pipe, "not a regular file"}};
    for (const auto& c : cases) {
        dialogs.Clear();
        StartRecording(c.path);
        EXPECT_EQ(dialogs.MessageTexts(), QStringList("Can't write file " + c.path + ": " + c.why));
        EXPECT_TRUE(Action("Record1")->isEnabled());
        EXPECT_FALSE(Find<QLabel>("RecordPanel")->isVisible());
        EXPECT_TRUE(Files().filter(".part").isEmpty()) << Files().join(", ").toStdString();
    }
    EXPECT_TRUE(watch.Finish());
    EXPECT_FALSE(QFileInfo(pipe).isFile());
}

}  // namespace
}  // namespace tracelet
