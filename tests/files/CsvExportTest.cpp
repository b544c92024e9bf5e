#include "files/CsvExport.h"
#include "files/CsvImport.h"
#include "files/NativePath.h"

#include "FileTestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(CsvExportTest, HeaderHasTheTitlesThenOneRowPerPoint) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    FillTraces(*traces, 2, 50000, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(i == 0 ? -32768 + static_cast<int>(c) : 32767);
    });
    ExportDescription description;
    description.Configs[0].Address = 0x20000000;
    description.Configs[1].Title = QStringLiteral("a,b");
    description.Configs[2].Title = QStringLiteral("say \"hi\"");
    description.Configs[3].Title = QStringLiteral("\u00b5V");
    const QString path = dir.filePath("out.csv");

    ASSERT_TRUE(SaveCsvExport(path, *traces, description));

    EXPECT_EQ(ReadWholeFile(path),
              QByteArray("x,CH1 (20000000),\"a,b (00000000)\",\"say \"\"hi\"\" (00000000)\","
                         "\xC2\xB5V (00000000)\n"
                         "50000,-32768,-32767,-32766,-32765\n"
                         "50001,32767,32767,32767,32767\n"));
}

// Defined derived channels follow the four, titled with their names, NaN where a float pair holds
// none; the file still opens as a capture, the derived columns skipped.
TEST(CsvExportTest, DerivedChannelsFollowAndTheFileStillOpens) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    // CH3 low word, CH4 high word: 1.5f, then a quiet NaN.
    FillTraces(*traces, 2, 0, [](std::int64_t i, std::size_t c) {
        static constexpr std::int16_t kWords[2][4] = {{3, 4, 0, 0x3FC0}, {-3, 4, 0, 0x7FC0}};
        return kWords[i][c];
    });
    ExportDescription description;
    description.Scalings[0].Gain = 0.5;
    description.Derived[1].Kind = DerivedKind::WordPair;
    description.Derived[1].FirstChannel = 2;
    description.Derived[1].Type = PairType::Float32;
    description.Derived[1].Title = QStringLiteral("Sweep");
    description.Derived[3].Kind = DerivedKind::Expression;
    description.Derived[3].Expression = QStringLiteral("CH1 * CH2");
    description.Derived[3].Unit = QStringLiteral("W");
    const QString path = dir.filePath("derived.csv");

    ASSERT_TRUE(SaveCsvExport(path, *traces, description));

    EXPECT_EQ(ReadWholeFile(path),
              QByteArray("x,CH1 (00000000),CH2 (00000000),CH3 (00000000),CH4 (00000000),"
                         "Sweep (D2),D4 [W] (D4)\n"
                         "0,1.5,4,0,16320,1.5,6\n"
                         "1,-1.5,4,0,32704,nan,-6\n"));
    const CsvLoadResult loaded = LoadCsvCapture(NativePath(path), description.Scalings);
    ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
    EXPECT_EQ(loaded.Contents->Channels[3].Samples, (std::vector<std::int16_t>{0x3FC0, 0x7FC0}));
}

// With a period and scaled channels: a time column that names the period it comes from, units in
// the header, engineering values written so they read back exactly; unscaled channels keep their
// words.
TEST(CsvExportTest, PeriodAddsTimeAndScalingGivesEngineeringValues) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    FillTraces(*traces, 2, 10, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(c == 0 ? (i == 0 ? 16384 : -32768) : 7);
    });
    ExportDescription description;
    description.Scalings[0].FractionBits = 15;
    description.Scalings[0].Gain = 3.3;
    description.Scalings[0].Unit = QStringLiteral("V");
    description.Scalings[2].Signed = false;
    description.Scalings[2].Offset = 0.1;
    description.PeriodSeconds = 0.25;
    const QString path = dir.filePath("scaled.csv");

    ASSERT_TRUE(SaveCsvExport(path, *traces, description));

    EXPECT_EQ(ReadWholeFile(path),
              QByteArray("x,t [s] (typed period 0.25 s),CH1 [V] (00000000),CH2 (00000000),"
                         "CH3 (00000000),CH4 (00000000)\n"
                         "10,2.5,1.65,7,7.1,7\n"
                         "11,2.75,-3.3,7,7.1,7\n"));
}

// The time column is the decimal a user expects, x times the period as typed, as the target
// stated it, or as measured (to the six digits the host clock can tell), and the header says which.
TEST(CsvExportTest, TimesAreTheShortestDecimalsOfTheStatedPeriod) {
    const struct {
        double period;
        PeriodSource source;
        double x;
        const char* header;
        const char* time;
    } cases[] = {
        {0.001, PeriodSource::Typed, 9, "t [s] (typed period 0.001 s)", "0.009"},
        {0.1, PeriodSource::Typed, 3, "t [s] (typed period 0.1 s)", "0.3"},
        {62.5e-6, PeriodSource::Typed, 1000003, "t [s] (typed period 6.25e-05 s)", "62.5001875"},
        {1e-9, PeriodSource::Typed, 4294967295.0, "t [s] (typed period 1e-09 s)", "4.294967295"},
        {3600, PeriodSource::Typed, 7, "t [s] (typed period 3600 s)", "25200"},
        {0.0010001234567, PeriodSource::Measured, 9, "t [s] (measured period 0.00100012 s)",
         "0.00900108"},
        {50e-6, PeriodSource::Stated, 3, "t [s] (stated period 5e-05 s)", "0.00015"},
        {0.0010001234567, PeriodSource::Stated, 9, "t [s] (stated period 0.0010001234567 s)",
         "0.0090011111103"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        QTemporaryDir dir;
        auto traces = MakeTraces();
        FillTraces(*traces, 1, static_cast<std::int64_t>(c.x),
                   [](std::int64_t, std::size_t) { return std::int16_t{0}; });
        ExportDescription description;
        description.PeriodSeconds = c.period;
        description.PeriodFrom = c.source;
        const QString path = dir.filePath("timed.csv");
        ASSERT_TRUE(SaveCsvExport(path, *traces, description));
        const QList<QByteArray> lines = ReadWholeFile(path).split('\n');
        EXPECT_EQ(lines[0].split(',')[1], c.header);
        EXPECT_EQ(lines[1].split(',')[1], c.time);
    }
}

// Enough rows to be written in several pieces; none may be lost or doubled at a seam.
TEST(CsvExportTest, LongExportKeepsEveryRow) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    constexpr int kRows = 20000;
    FillTraces(*traces, kRows, 0,
               [](std::int64_t i, std::size_t) { return static_cast<std::int16_t>(i % 1000); });
    const QString path = dir.filePath("long.csv");

    ASSERT_TRUE(SaveCsvExport(path, *traces, ExportDescription{}));

    const QList<QByteArray> lines = ReadWholeFile(path).split('\n');
    ASSERT_EQ(lines.size(), kRows + 2);  // header, rows, and the empty piece after the last \n
    for (int i = 0; i < kRows; ++i) {
        const QByteArray value = QByteArray::number(i % 1000);
        ASSERT_EQ(lines[i + 1],
                  QByteArray::number(i) + ',' + value + ',' + value + ',' + value + ',' + value)
            << i;
    }
}

// A run that records to disk hands every point to the writer as it arrives, so the file keeps
// the points that the ring has long dropped.
TEST(CsvExportTest, WriterListeningToTheTracesKeepsWhatTheRingDrops) {
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    ChannelTraces traces;
    traces.SetRingBufferSize(100);
    constexpr int kRows = 50000;

    const SaveResult result = SaveAtomically(path, [&](CheckedWriter& writer) {
        CsvWriter csv(writer, ExportDescription{});
        traces.AddPointListener(&csv);
        FillTraces(traces, kRows, 7, [](std::int64_t i, std::size_t c) {
            return static_cast<std::int16_t>((i + static_cast<std::int64_t>(c)) % 30000);
        });
        traces.RemovePointListener(&csv);
        EXPECT_TRUE(csv.Flush());
    });

    ASSERT_TRUE(result);
    EXPECT_EQ(traces.GetCount(), 100);
    const QList<QByteArray> lines = ReadWholeFile(path).split('\n');
    ASSERT_EQ(lines.size(), kRows + 2);
    for (int i = 0; i < kRows; ++i) {
        QByteArray row = QByteArray::number(i + 7);
        for (int c = 0; c < 4; ++c) {
            row += ',' + QByteArray::number((i + c) % 30000);
        }
        ASSERT_EQ(lines[i + 1], row) << i;
    }
}

}  // namespace
}  // namespace tracelet
