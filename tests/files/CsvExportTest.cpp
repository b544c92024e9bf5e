#include "files/CsvExport.h"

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
    ChannelConfigs configs = DefaultChannelConfigs();
    configs[1].Title = QStringLiteral("a,b");
    configs[2].Title = QStringLiteral("say \"hi\"");
    configs[3].Title = QStringLiteral("\u00b5V");
    const QString path = dir.filePath("out.csv");

    ASSERT_TRUE(SaveCsvExport(path, *traces, configs));

    EXPECT_EQ(ReadWholeFile(path), QByteArray("x,CH1,\"a,b\",\"say \"\"hi\"\"\",\xC2\xB5V\n"
                                              "50000,-32768,-32767,-32766,-32765\n"
                                              "50001,32767,32767,32767,32767\n"));
}

// Enough rows to be written in several pieces; none may be lost or doubled at a seam.
TEST(CsvExportTest, LongExportKeepsEveryRow) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    constexpr int kRows = 20000;
    FillTraces(*traces, kRows, 0,
               [](std::int64_t i, std::size_t) { return static_cast<std::int16_t>(i % 1000); });
    const QString path = dir.filePath("long.csv");

    ASSERT_TRUE(SaveCsvExport(path, *traces, DefaultChannelConfigs()));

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
        CsvWriter csv(writer, DefaultChannelConfigs());
        traces.SetPointListener(&csv);
        FillTraces(traces, kRows, 7, [](std::int64_t i, std::size_t c) {
            return static_cast<std::int16_t>((i + static_cast<std::int64_t>(c)) % 30000);
        });
        traces.SetPointListener(nullptr);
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
