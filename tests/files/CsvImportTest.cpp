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
        {QByteArray(kHeader) + "1,2,3,4,65536\n", "line 2: every row"},
        {QByteArray(kHeader) + "1,2,3,-32769,4\n", "line 2: every row"},
        {QByteArray(kHeader) + "1,2,3,4\n", "line 2: every row"},
        {QByteArray(kHeader) + "1,2,3,4,5\n\n2,2,3,4,5\n", "line 3: every row"},
        {QByteArray(kHeader) + "one,2,3,4,5\n", "line 2: X must be a whole number"},
        {QByteArray(kHeader) + "1.5,2,3,4,5\n", "line 2: X must be a whole number"},
        {QByteArray(kHeader) + "1e3,2,3,4,5\n", "line 2: X must be a whole number"},
        {QByteArray(kHeader) + "9007199254740993,2,3,4,5\n",
         "line 2: X must be a whole number from -9007199254740992 to 9007199254740992"},
        {"x,t [s],CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n1,2,3,4,5\n",
         "line 2: every row must hold X, the time and four whole numbers in -32768..65535"},
        {"x,t [s],CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n1,inf,3,4,5,6\n",
         "line 2: the time must be a finite number"},
        {"x,t [s],CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n1,nan,3,4,5,6\n",
         "line 2: the time must be a finite number"},
        // No line end within any bound: a line too long for a row, or the header.
        {QByteArray(kHeader) + QByteArray(5000, '1'), "line 2: longer than 4096 bytes"},
        {QByteArray(kHeader) + "1,2,3,4,5\n" + QByteArray(5000, '\0') + '\n',
         "line 3: longer than 4096 bytes"},
        {QByteArray(70000, 'x'), "line 1: longer than 65536 bytes"},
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

// An unsigned channel's words print as 0..65535, a signed one's as -32768..32767: an unscaled
// column reads both back to the same words, as the command-line tool reads every CSV.
TEST(CsvImportTest, UnsignedWordsReadBackWithoutScaling) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    const std::int16_t words[] = {0, 1, 32767, -32768, -1};
    FillTraces(*traces, 5, 0, [&](std::int64_t i, std::size_t) { return words[i]; });
    ExportDescription description;
    description.Scalings[1].Signed = false;
    description.Scalings[2].Signed = false;
    const QString path = dir.filePath("unsigned.csv");
    ASSERT_TRUE(SaveCsvExport(path, *traces, description));
    ASSERT_TRUE(ReadWholeFile(path).contains("\n4,-1,65535,65535,-1\n"));

    const CsvLoadResult loaded = LoadCsvCapture(NativePath(path));

    ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
    for (const CaptureChannel& channel : loaded.Contents->Channels) {
        EXPECT_EQ(channel.Samples, std::vector<std::int16_t>(std::begin(words), std::end(words)));
    }
}

// What a failed write or a crash leaves: a last row cut short, which is left out with a note
// saying so and how many rows were read; empty lines after the last row, which are nothing; and
// a header saying more about the time column than its name.
TEST(CsvImportTest, ReadsWhatAFailedWriteLeaves) {
    const QByteArray kHeader = "x,CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n";
    const QByteArray kRows = "0,1,2,3,4\n1,5,6,7,8\n";
    const struct {
        QByteArray bytes;
        const char* note;  // after the path
    } cases[] = {
        {kHeader + kRows + "2,9,10,11,1",
         ": the last line is cut off (the file ends inside a "
         "row) and was left out; 2 whole rows were read"},
        {kHeader + kRows + "2,9,", ": the last line is cut off"},
        {kHeader + kRows + "2,9,10,11,12\r", ": the last line is cut off"},
        {kHeader + kRows + "\n", ""},
        {kHeader + kRows + "\r\n\n", ""},
        {"x,t [s] (typed period 0.001 s),CH1 (00000000),CH2 (00000000),CH3 (00000000),"
         "CH4 (00000000)\r\n0,0,1,2,3,4\r\n1,0.001,5,6,7,8\r\n",
         ""},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("rescued.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        WriteWholeFile(path, c.bytes);

        const CsvLoadResult loaded = LoadCsvCapture(NativePath(path));

        ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
        if (*c.note == '\0') {
            EXPECT_EQ(loaded.Message, "");
        } else {
            EXPECT_TRUE(loaded.Message.startsWith(path + c.note)) << loaded.Message.toStdString();
        }
        EXPECT_EQ(loaded.Contents->Channels[0].Samples, (std::vector<std::int16_t>{1, 5}));
        EXPECT_EQ(loaded.Contents->Channels[3].Samples, (std::vector<std::int16_t>{4, 8}));
    }
}

// A gigabyte without a line end after a valid header, as a power cut can leave (zeros), is
// refused after reading a row's bound of it, not held in memory whole.
TEST(CsvImportTest, RefusesAHugeLineWithoutReadingIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zeros.csv");
    WriteWholeFile(path, "x,CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64{1} << 30));  // sparse: costs no disk
    }

    const CsvLoadResult loaded = LoadCsvCapture(NativePath(path));

    EXPECT_FALSE(loaded.Contents);
    EXPECT_EQ(loaded.Message, path +
                                  ", line 2: longer than 4096 bytes, which no line of a "
                                  "recorded CSV file is");
}

// Q15 times 3.3 V minus 1.65 V, unsigned, Q8.8 with a negative gain, and a tiny step on a large
// offset: between them they hold fractions, whole values past 32767 and values whose shortest text
// needs all 17 digits.
const ChannelScalings kScaled = {
    ChannelScaling{true, 15, 3.3, -1.65, {}}, ChannelScaling{false, 0, 1.0, 0.0, {}},
    ChannelScaling{true, 8, -0.1, 20.0, {}}, ChannelScaling{true, 12, 1e-3, 1e3, {}}};

// Every word of every channel goes through the writer and comes back: through the scaling when the
// writer printed engineering values, as the words when it printed those, whatever the scaling at
// reading.
TEST(CsvImportTest, ScaledColumnsReadBackThroughTheirScaling) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    FillTraces(*traces, 65536, 0, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(i * (c % 2 == 0 ? 1 : -1) + 12345 * std::int64_t(c));
    });
    const struct {
        ChannelScalings written;
        std::optional<double> period;
    } cases[] = {{kScaled, std::nullopt}, {kScaled, 0.001}, {ChannelScalings{}, std::nullopt}};
    for (const auto& c : cases) {
        ExportDescription description;
        description.Scalings = c.written;
        description.PeriodSeconds = c.period;
        const QString path = dir.filePath("scaled.csv");
        ASSERT_TRUE(SaveCsvExport(path, *traces, description));

        const CsvLoadResult loaded = LoadCsvCapture(NativePath(path), kScaled);

        ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
        EXPECT_TRUE(loaded.Message.isEmpty()) << loaded.Message.toStdString();
        for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
            const std::vector<std::int16_t>& samples = loaded.Contents->Channels[channel].Samples;
            ASSERT_EQ(samples.size(), 65536u);
            for (std::int32_t i = 0; i < 65536; ++i) {
                ASSERT_EQ(samples[i], (*traces)[channel].Sample(i)) << channel << " " << i;
            }
        }
    }
}

// Whole numbers in a scaled column are its values too: gain 0.5 printed 10000 as "5000".
TEST(CsvImportTest, WholeValuesOfAScaledChannelReadThroughItsScaling) {
    QTemporaryDir dir;
    const QString path = dir.filePath("whole.csv");
    WriteWholeFile(path,
                   "x,CH1 (00000000),CH2 [V] (00000000),CH3 (00000000),CH4 (00000000)\n"
                   "0,7,5000,0,0\n1,-7,-5000,0,0\n");
    ChannelScalings scalings;
    scalings[1] = ChannelScaling{true, 0, 0.5, 0.0, {}};

    const CsvLoadResult loaded = LoadCsvCapture(NativePath(path), scalings);

    ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
    EXPECT_EQ(loaded.Contents->Channels[0].Samples, (std::vector<std::int16_t>{7, -7}));
    EXPECT_EQ(loaded.Contents->Channels[1].Samples, (std::vector<std::int16_t>{10000, -10000}));
}

// A value that no single word of the channel's scaling prints as refuses the file, naming the line
// and the channel, also when that line held a whole number before the column turned out scaled.
TEST(CsvImportTest, RefusesAScaledValueThatDoesNotReadBack) {
    const char* const kHeader = "x,CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000)\n";
    ChannelScalings scalings;
    scalings[1] = ChannelScaling{true, 15, 1.0, 0.0, {}};
    scalings[2] = ChannelScaling{true, 0, 1.0, 1e20, {}};  // every word gives the same value
    const struct {
        QByteArray rows;
        const char* says;
    } cases[] = {
        {"0,0,0.5,0,0\n1,0,0.1,0,0\n", "line 3: CH2's value 0.1 is not"},
        {"0,0,0.50,0,0\n", "line 2: CH2's value 0.50 is not"},  // not the text the writer prints
        {"0,0,-1.5,0,0\n", "line 2: CH2's value -1.5 is not"},  // beyond the word
        {"0,0,0,0,0\n1,0,1,0,0\n2,0,0.5,0,0\n", "line 3: CH2's value 1 is not"},
        {"0,0,0,1e+20,0\n", "line 2: CH3's value 1e+20 is not"},
        {"0,0.5,0,0,0\n", "line 2: every row must hold X"},  // CH1 has no scaling
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath("bad.csv");
        WriteWholeFile(path, kHeader + c.rows);

        const CsvLoadResult loaded = LoadCsvCapture(NativePath(path), scalings);

        EXPECT_FALSE(loaded.Contents) << c.rows.toStdString();
        EXPECT_TRUE(loaded.Message.startsWith(path + ", " + c.says))
            << loaded.Message.toStdString();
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
