/*
 * Tests File > Open for CSV files in the main window fixture, where the window's dialogs are
 * replaced by a test double that answers file requests from a queue and records each message. Open
 * queues the path before it triggers LoadData1, and Words reads a channel's samples back out of
 * the trace store. The first test exports a scaled DEMO run, changes the window, and then opens
 * the export twice. A refused load must leave the titles, addresses, point count and window title
 * as they were, and a good load must bring back every raw word. The second test checks the cut to
 * the last rows when a file is too long.
 */
#include "MainWindowFixture.h"

#include "files/CaptureFile.h"

#include <vector>

namespace tracelet {
namespace {

class OpenCsvTest : public MainWindowTest {
  protected:
    void Open(const QString& path) {
        // The answer has to be queued before the trigger, because the action asks the dialog
        // double for its path while it runs.
        dialogs.QueueFileAnswer(path);
        Action("LoadData1")->trigger();
    }
    std::vector<std::int16_t> Words(std::size_t channel) {
        std::vector<std::int16_t> words;
        // Reads up to GetCount, so the vector holds the whole current trace, including any point
        // added after the export.
        for (std::int32_t i = 0; i < program->traces.GetCount(); ++i) {
            words.push_back(program->traces[channel].Sample(i));
        }
        return words;
    }
};

// A DEMO run exported with scaled channels opens again through File > Open with the very words
// the traces held, titles and addresses included; once the scaling has changed so that its values
// no longer read back, the file is refused and the window stays as it was.
TEST_F(OpenCsvTest, AnExportedCsvOpensWithTheWordsOfTheRun) {
    Start();
    program->portSettings.BaudRate = 625000;
    StartDemoRun();
    ASSERT_TRUE(PointsArrive());
    Button("Stop")->click();
    const QString titles[] = {"Sine", "Square", "Sawtooth", "Noise"};
    // Q15 in volts, unsigned (the square's low level lies above 32767), Q8.8 with a negative
    // gain, and the raw words.
    const ChannelScaling scalings[] = {ChannelScaling{true, 15, 3.3, -1.65, {}},
                                       ChannelScaling{false, 0, 1.0, 0.0, {}},
                                       ChannelScaling{true, 8, -0.1, 20.0, {}}, ChannelScaling{}};
    // The words are captured after each scaling is set and before the export, so a good reopen
    // must reproduce exactly these words.
    std::vector<std::int16_t> words[kChannelCount];
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        TypeInto(QStringLiteral("Ch%1Title").arg(c + 1), titles[c]);
        program->measurement.SetScaling(c, scalings[c]);
        words[c] = Words(c);
    }
    const QString csv = folder.filePath("run.csv");
    dialogs.QueueFileAnswer(csv);
    Action("ExportCsv1")->trigger();
    ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(",").toStdString();

    // Change what the window shows.
    TypeInto("Ch1Title", "Other");
    TypeInto("Edit2", "ABC");
    const QString typedAddress = Edit("Edit2")->text();
    // An extra point changes the count, so `before` can tell whether a refused load touched the
    // traces.
    program->traces.AddPoint(1e6, {1, 2, 3, 4});
    const std::int32_t before = program->traces.GetCount();
    Window().setWindowTitle("Tracelet");

    ChannelScaling moved = scalings[0];
    moved.Offset = -1.6;
    program->measurement.SetScaling(0, moved);
    Open(csv);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.Messages()[0].text.startsWith(csv + ", line 2: CH1's value "))
        << dialogs.Messages()[0].text.toStdString();
    EXPECT_EQ(dialogs.Messages()[0].title, "File Error");
    EXPECT_EQ(Edit("Ch1Title")->text(), "Other");
    EXPECT_EQ(Edit("Edit2")->text(), typedAddress);
    EXPECT_EQ(program->traces.GetCount(), before);
    EXPECT_EQ(Window().windowTitle(), "Tracelet");

    // With the exported scaling restored, the same file must read back cleanly.
    program->measurement.SetScaling(0, scalings[0]);
    dialogs.Clear();
    Open(csv);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(",").toStdString();
    const FileDialogOptions& asked = dialogs.FileRequests().back().options;
    EXPECT_EQ(asked.filter, "Data(*.dat)|*.dat|CSV (*.csv)|*.csv");
    EXPECT_EQ(asked.defaultSuffix, "scd");
    EXPECT_EQ(program->run.SampleCounter(), words[0].size());
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        EXPECT_TRUE(Words(c) == words[c]) << "CH" << c + 1;
        EXPECT_EQ(Edit(QStringLiteral("Ch%1Title").arg(c + 1))->text(), titles[c]);
        EXPECT_EQ(Edit(QStringLiteral("Edit%1").arg(c + 1))->text(), kDemoAddresses[c]);
        EXPECT_TRUE(Box(static_cast<int>(c + 1))->isChecked());
    }
    EXPECT_EQ(Window().windowTitle(), "Tracelet--" + csv);
}

// A recording longer than the ring: the last rows are shown, and a message says what was left out
// once they are.
TEST_F(OpenCsvTest, ALongerCsvKeepsTheLastRowsAndSaysSo) {
    Start();
    constexpr std::int64_t kRows = kCaptureMaxPoints + 10;
    const auto word = [](std::int64_t row, std::size_t c) {
        // Products are cast to int16 and wrap for large rows; the check at the end uses the same
        // lambda, so it expects the same wrapped value.
        return static_cast<std::int16_t>(row * static_cast<std::int64_t>(c + 1));
    };
    const QString path = folder.filePath("long.CSV");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The header carries a t column and a [V] unit; the test expects CH1's title to come back
        // as plain "Sine" and each hex address in parentheses to fill its address edit.
        QByteArray rows = "x,t [s],Sine [V] (20000000),B (20000002),C (20000004),D (2000000A)\n";
        for (std::int64_t row = 0; row < kRows; ++row) {
            rows += QByteArray::number(row) + ",0.5";
            for (std::size_t c = 0; c < kChannelCount; ++c) {
                rows += ',' + QByteArray::number(word(row, c));
            }
            rows += '\n';
            // The buffer is flushed whenever it passes 1 MiB and once at the final row, so the 1.5
            // million rows are never held in memory at once.
            if (rows.size() > 1 << 20 || row + 1 == kRows) {
                ASSERT_EQ(file.write(rows), rows.size());
                rows.clear();
            }
        }
    }

    Open(path);

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              path + " holds 1,500,010 rows; a capture keeps the last 1,500,000 of them");
    EXPECT_EQ(Window().windowTitle(), "Tracelet--" + path);
    ASSERT_EQ(program->traces.GetCount(), kCaptureMaxPoints);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const std::vector<std::int16_t> shown = Words(c);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // With kRows ten above the limit, rows 0 to 9 are dropped, so shown index i holds row
            // i + 10.
            ASSERT_EQ(shown[i], word(static_cast<std::int64_t>(i) + 10, c)) << c << " " << i;
        }
    }
    EXPECT_EQ(Edit("Ch1Title")->text(), "Sine");
    EXPECT_EQ(Edit("Edit4")->text(), "2000000A");
}

}  // namespace
}  // namespace tracelet
