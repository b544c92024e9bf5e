/*
 * Tests the analysis export's layout: a 4-byte header, then each channel's samples as one block of
 * 16-bit values, oldest first, channel after channel.
 */
#include "files/AnalysisExport.h"

#include "FileTestHelpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(AnalysisExportTest, PreFilledAndEmptyTracesGiveTheDocumentedSizes) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    const QString empty = dir.filePath("empty.mdt");
    ASSERT_TRUE(SaveAnalysisExport(empty, *traces));
    // With no points, only the 4-byte header is written, all zero.
    EXPECT_EQ(ReadWholeFile(empty), QByteArray(4, '\0'));

    FillTraces(*traces, 50000, 0, [](std::int64_t, std::size_t) { return std::int16_t{0}; });
    const QString preFilled = dir.filePath("prefilled.mdt");
    ASSERT_TRUE(SaveAnalysisExport(preFilled, *traces));
    const QByteArray bytes = ReadWholeFile(preFilled);
    // 400004 = 4 header bytes + 50000 points × 4 channels × 2 bytes.
    ASSERT_EQ(bytes.size(), 400004);
    EXPECT_EQ(bytes.left(4), QByteArray("\x50\xC3\x00\x00", 4));
    EXPECT_EQ(bytes.mid(4), QByteArray(400000, '\0'));
}

TEST(AnalysisExportTest, ChannelsFollowOneAnotherOldestFirst) {
    auto traces = MakeTraces();
    // Three points, each channel's values distinct, so a mixed-up order shows.
    const std::int16_t values[3][kChannelCount] = {
        {-1, 32767, -32768, 1}, {2, 3, 4, 5}, {0x0102, -2, 6, 7}};
    FillTraces(*traces, 3, 100, [&](std::int64_t i, std::size_t c) { return values[i][c]; });

    // 28 = 4 header bytes + 4 channels × 3 points × 2 bytes, one channel's three values after
    // another.
    const QByteArray expected(
        "\x03\x00\x00\x00"
        "\xFF\xFF\x02\x00\x02\x01"   // channel 1
        "\xFF\x7F\x03\x00\xFE\xFF"   // channel 2
        "\x00\x80\x04\x00\x06\x00"   // channel 3
        "\x01\x00\x05\x00\x07\x00",  // channel 4
        28);
    EXPECT_EQ(EncodeAnalysisExport(*traces), expected);
}

}  // namespace
}  // namespace tracelet
