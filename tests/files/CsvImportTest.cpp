#include "files/CsvImport.h"

#include "files/CsvExport.h"
#include "files/NativePath.h"

#include "FileTestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tracelet {
namespace {

// What the writer wrote, with or without a time column and with units on unscaled channels,
// reads back as the words, the titles and the addresses.
TEST(CsvImportTest, ReadsBackWhatTheWriterWrote) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    FillTraces(*traces, 3, 70, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(i == 0 ? -32768 : i == 1 ? 32767 : int(c));
    });
    ExportDescription description;
    description.Configs[0].Address = 0x20000008;
    description.Configs[1].Title = QStringLiteral("a, (b)");
    description.Configs[2].Title = QStringLiteral("say \"hi\"");
    description.Scalings[3].Unit = QStringLiteral("mV");  // a unit alone changes no value
    for (const std::optional<double> period : {std::optional<double>{}, std::optional{0.001}}) {
        description.PeriodSeconds = period;
        const QString path = dir.filePath("written.csv");
        ASSERT_TRUE(SaveCsvExport(path, *traces, description));

        const CsvLoadResult loaded = LoadCsvCapture(NativePath(path));

        ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
        EXPECT_TRUE(loaded.Message.isEmpty());
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            const CaptureChannel& channel = loaded.Contents->Channels[c];
            EXPECT_EQ(channel.Title, description.Configs[c].Title);
            EXPECT_EQ(channel.Address, description.Configs[c].Address);
            EXPECT_EQ(channel.Enabled, 1);
            EXPECT_EQ(channel.Samples, std::vector<std::int16_t>({-32768, 32767, std::int16_t(c)}));
        }
    }
}

TEST(CsvImportTest, RefusesWhatIsNotWordsWithAClearMessage) {
    const char* const kHeader = "x,CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n";
    const struct {
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"", "is not a recorded CSV file"},
        {"x,a,b,c,d\n1,2,3,4,5\n", "is not a recorded CSV file"},
        {"x,CH1 (00000000),CH2 (00000000),CH3 (00000000)\n1,2,3,4\n", "not a recorded CSV"},
        {QByteArray(kHeader) + "1,2,3,4,5\n2,1.65,3,4,5\n", "line 3: every row must hold X"},
        {QByteArray(kHeader) + "1,2,3,4,32768\n", "line 2: every row"},
        {QByteArray(kHeader) + "1,2,3,4\n", "line 2: every row"},
        {QByteArray(kHeader) + "one,2,3,4,5\n", "line 2: every row"},
        {"x,t [s],CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n1,2,3,4,5\n",
         "line 2: every row must hold X, the time and four whole numbers"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("bad.csv");
        WriteWholeFile(path, c.bytes);

        const CsvLoadResult loaded = LoadCsvCapture(NativePath(path));

        EXPECT_FALSE(loaded.Contents) << c.bytes.toStdString();
        EXPECT_TRUE(loaded.Message.startsWith(path)) << loaded.Message.toStdString();
        EXPECT_TRUE(loaded.Message.contains(c.says)) << loaded.Message.toStdString();
    }
    // A missing file, a folder and a pipe (whose open would wait for a writer) are refused.
    const QString fifo = dir.filePath("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString& path : {dir.filePath("none.csv"), dir.path(), fifo}) {
        const CsvLoadResult refused = LoadCsvCapture(NativePath(path));
        EXPECT_FALSE(refused.Contents);
        EXPECT_EQ(refused.Message, "Can't open " + path);
    }
}

// A recording longer than a capture holds: the last rows, oldest first, and a note saying so.
TEST(CsvImportTest, KeepsTheLastRowsACaptureHolds) {
    constexpr std::int64_t kRows = kCaptureMaxPoints + 5;
    QByteArray bytes = "x,CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n";
    for (std::int64_t i = 0; i < kRows; ++i) {
        const QByteArray word = QByteArray::number(i % 30000);
        bytes += QByteArray::number(i) + ',' + word + ",0,0," + word + '\n';
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("long.csv");
    WriteWholeFile(path, bytes);

    const CsvLoadResult loaded = LoadCsvCapture(NativePath(path));

    ASSERT_TRUE(loaded.Contents);
    EXPECT_EQ(loaded.Message,
              path + " holds 1,500,005 rows; a capture keeps the last 1,500,000 of them");
    for (const std::size_t c : {std::size_t{0}, std::size_t{3}}) {
        const std::vector<std::int16_t>& samples = loaded.Contents->Channels[c].Samples;
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(kCaptureMaxPoints));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_EQ(samples[i], static_cast<std::int16_t>((i + 5) % 30000)) << i;
        }
    }
}

}  // namespace
}  // namespace tracelet
