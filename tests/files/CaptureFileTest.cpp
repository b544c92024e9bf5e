/*
 * Tests for saving, parsing, loading and applying four-channel capture files. Each test fills the
 * fixture's traces and channel configs, saves or hand-builds the bytes, reads them back with
 * LoadCaptureFile or ParseCaptureFile, and copies accepted contents into traces and configs with
 * ApplyCaptureContents. As the tests use it, the layout is a 4-byte little-endian total length,
 * then one block per channel: a 20-byte title, a 4-byte address, a 4-byte flag, a 4-byte count and
 * that many 16-bit samples. An empty capture is therefore 4 + 4 × 32 = 132 bytes, and each point
 * adds 8 bytes. Malformed files must be refused and leave the program state untouched.
 */
#include "files/ApplyCapture.h"
#include "files/CaptureFile.h"

#include "FileTestHelpers.h"
#include "files/FileBytes.h"
#include "files/NativePath.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <vector>

namespace tracelet {
namespace {

// Keeps the low 16 bits as a signed value, so 65541 becomes 5 and 40000 becomes 40000 − 65536 =
// −25536.
std::int16_t Wrapped(std::int64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Everything a load could change, to show that a refused file changed nothing.
struct ProgramState {
    std::vector<std::vector<std::int16_t>> samples;
    std::vector<double> firstX;
    std::vector<bool> visible;
    ChannelConfigs configs;

    // The defaulted comparison checks every member, so any changed sample, X, visibility or config
    // makes two snapshots unequal.
    bool operator==(const ProgramState&) const = default;
};

ProgramState Snapshot(const ChannelTraces& traces, const ChannelConfigs& configs) {
    ProgramState state;
    for (const ChannelTrace& trace : traces) {
        std::vector<std::int16_t> values;
        for (std::int32_t i = 0; i < trace.GetCount(); ++i) {
            values.push_back(trace.Sample(i));
        }
        state.samples.push_back(values);
        // An empty trace has no first X, so −1.0 marks it; a trace emptied by a load then differs
        // from one that kept points.
        state.firstX.push_back(trace.GetCount() > 0 ? trace.GetDataX(0) : -1.0);
        state.visible.push_back(trace.Visible());
    }
    state.configs = configs;
    return state;
}

// A capture whose blocks carry the given counts and, for small counts, that many samples; the
// length field is the real size unless told otherwise.
QByteArray CaptureBytes(const std::array<std::uint32_t, kChannelCount>& counts,
                        std::optional<std::uint32_t> length = std::nullopt) {
    QByteArray body;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        AppendTitleField(body, QStringLiteral("CH%1").arg(c + 1));
        AppendU32(body, 0x1000 + static_cast<std::uint32_t>(c));
        AppendI32(body, 1);
        AppendU32(body, counts[c]);
        // Above 16, no samples are written, so the default length covers only the 32-byte header;
        // large counts then disagree with the real size.
        const std::uint32_t written = counts[c] <= 16 ? counts[c] : 0;
        for (std::uint32_t i = 0; i < written; ++i) {
            // Samples are 1, 2, … so that a block is never all zeros.
            AppendI16(body, static_cast<std::int16_t>(i + 1));
        }
    }
    QByteArray bytes;
    // For counts {1,1,1,1} the default is 4 + 4 × (32 + 2) = 140.
    AppendU32(bytes, length.value_or(static_cast<std::uint32_t>(4 + body.size())));
    return bytes + body;
}

class CaptureFileTest : public ::testing::Test {
  protected:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    // Each test gets its own directory, which is removed with the fixture.
    QTemporaryDir dir_;
    std::unique_ptr<ChannelTraces> traces_ = MakeTraces();
    ChannelConfigs configs_ = DefaultChannelConfigs();
};

TEST_F(CaptureFileTest, RoundTripRestoresEveryValueTitleAddressAndFlag) {
    // 65,536 points, so every 16-bit value appears in every channel.
    FillTraces(*traces_, 65536, 777, [](std::int64_t i, std::size_t c) {
        return Wrapped(i + static_cast<std::int64_t>(c) * 1000);
    });
    configs_[0] = {0x00000000, 1, QStringLiteral("CH1")};
    configs_[1] = {0xFFFFFFFF, 0, QStringLiteral("ABCDEFGHIJKLMNOPQRS")};  // 19 characters
    configs_[2] = {0x12345678, 5, QStringLiteral("Temp\u00e9rature \u00b5\u00b0")};
    configs_[3] = {0x80000000, 0, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")};  // cut to 19
    const QString path = PathOf("capture.dat");

    ASSERT_TRUE(SaveCaptureFile(path, *traces_, configs_));
    // 132 header bytes plus 8 bytes for each of the 65,536 points.
    EXPECT_EQ(ReadWholeFile(path).size(), 132 + 8 * 65536);
    const CaptureLoadResult loaded = LoadCaptureFile(NativePath(path));
    ASSERT_EQ(loaded.Outcome, CaptureLoadOutcome::Ok);

    auto target = MakeTraces();
    // Ten points starting at X 5000 in the target show that applying replaces them and restarts X
    // at 0.
    FillTraces(*target, 10, 5000, [](std::int64_t, std::size_t) { return std::int16_t{9}; });
    ChannelConfigs targetConfigs = DefaultChannelConfigs();
    // The return value is the number of points applied to each channel.
    EXPECT_EQ(ApplyCaptureContents(loaded.Contents, *target, targetConfigs), 65536);

    for (std::size_t c = 0; c < kChannelCount; ++c) {
        SCOPED_TRACE(c);
        const ChannelTrace& trace = (*target)[c];
        ASSERT_EQ(trace.GetCount(), 65536);
        EXPECT_EQ(trace.GetDataX(0), 0.0);
        EXPECT_EQ(trace.GetDataX(65535), 65535.0);
        for (std::int32_t i = 0; i < 65536; ++i) {
            ASSERT_EQ(trace.Sample(i), (*traces_)[c].Sample(i)) << i;
        }
        EXPECT_EQ(targetConfigs[c].Address, configs_[c].Address);
        // A stored flag that is not 0 ticks the box, which makes it exactly 1.
        EXPECT_EQ(targetConfigs[c].Enabled, configs_[c].Enabled != 0 ? 1 : 0);
        EXPECT_EQ(trace.Visible(), configs_[c].Enabled != 0);
    }
    // The parsed contents keep the raw flag of 5; only applying turns it into 1.
    EXPECT_EQ(loaded.Contents.Channels[2].Enabled, 5);
    EXPECT_EQ(targetConfigs[1].Title, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(targetConfigs[2].Title, "Temp\u00e9rature \u00b5\u00b0");
    EXPECT_EQ(targetConfigs[3].Title, "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(CaptureFileTest, TitleFieldIsLatin1ZeroTerminatedAndZeroPadded) {
    configs_[0].Title = QStringLiteral("\u00e9A");
    configs_[1].Title = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QByteArray bytes = EncodeCaptureFile(*traces_, configs_);

    // é is the single Latin-1 byte 0xE9; the first title sits right after the 4-byte length and is
    // zero-padded to 20 bytes.
    EXPECT_EQ(bytes.mid(4, 20), QByteArray("\xe9"
                                           "A",
                                           2) +
                                    QByteArray(18, '\0'));
    // The second title starts at 4 + 32 = 36; 26 letters are cut to 19, leaving room for the
    // terminating zero.
    EXPECT_EQ(bytes.mid(36, 20), QByteArray("ABCDEFGHIJKLMNOPQRS") + QByteArray(1, '\0'));
}

TEST_F(CaptureFileTest, SizesOfEmptyAndPreFilledCaptures) {
    const QString empty = PathOf("empty.dat");
    ASSERT_TRUE(SaveCaptureFile(empty, *traces_, configs_));
    // 132 is 0x84, stored little-endian.
    EXPECT_EQ(ReadWholeFile(empty).left(4), QByteArray("\x84\0\0\0", 4));
    EXPECT_EQ(ReadWholeFile(empty).size(), 132);

    // Ten points before loading the empty file show that applying a zero-point capture clears the
    // traces.
    FillTraces(*traces_, 10, 0, [](std::int64_t, std::size_t) { return std::int16_t{3}; });
    const CaptureLoadResult loaded = LoadCaptureFile(NativePath(empty));
    ASSERT_EQ(loaded.Outcome, CaptureLoadOutcome::Ok);
    EXPECT_EQ(ApplyCaptureContents(loaded.Contents, *traces_, configs_), 0);
    EXPECT_EQ(traces_->GetCount(), 0);

    FillTraces(*traces_, 50000, 0, [](std::int64_t, std::size_t) { return std::int16_t{0}; });
    const QString preFilled = PathOf("prefilled.dat");
    ASSERT_TRUE(SaveCaptureFile(preFilled, *traces_, configs_));
    const QByteArray bytes = ReadWholeFile(preFilled);
    // 132 + 8 × 50,000 = 400,132, and the length field stores the same number.
    EXPECT_EQ(bytes.size(), 400132);
    EXPECT_EQ(ReadU32(bytes, 0), 400132u);
}

TEST_F(CaptureFileTest, FullWrappedRingIsSavedOldestFirst) {
    constexpr std::int64_t kExtra = 1000;
    const auto valueOf = [](std::int64_t i, std::size_t c) {
        return Wrapped(i * 7 + static_cast<std::int64_t>(c));
    };
    // Writing 1,000 points past capacity makes the ring drop the oldest 1,000.
    FillTraces(*traces_, ChannelTrace::kCapacity + kExtra, 0, valueOf);
    const QString path = PathOf("full.dat");

    ASSERT_TRUE(SaveCaptureFile(path, *traces_, configs_));
    // 12,000,132 = 132 + 8 × 1,500,000 points, the ring's capacity.
    EXPECT_EQ(QFileInfo(path).size(), 12000132);
    const CaptureLoadResult loaded = LoadCaptureFile(NativePath(path));
    ASSERT_EQ(loaded.Outcome, CaptureLoadOutcome::Ok);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const std::vector<std::int16_t>& samples = loaded.Contents.Channels[c].Samples;
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(ChannelTrace::kCapacity));
        // The first saved point is the oldest one still held, which is point 1000.
        EXPECT_EQ(samples.front(), valueOf(kExtra, c));
        EXPECT_EQ(samples.back(), valueOf(ChannelTrace::kCapacity + kExtra - 1, c));
    }
}

TEST_F(CaptureFileTest, MalformedFilesAreRefusedAndChangeNothing) {
    QByteArray oneBytePastLength = CaptureBytes({1, 1, 1, 1});
    oneBytePastLength.append('\0');
    // Well formed in every other way: counts at their right places, length and size agreeing.
    constexpr std::uint32_t kOverCapacity = ChannelTrace::kCapacity + 1;
    // All-zero bytes sized for one point more than a trace holds; only the length and the four
    // counts are filled in.
    QByteArray overCapacity(132 + 8 * qsizetype{kOverCapacity}, '\0');
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(overCapacity.size()),
                                   overCapacity.data());
    for (qsizetype c = 0; c < 4; ++c) {
        // Channel block c starts at 4 + c × (32 + 2 × count), and its count sits 28 bytes into the
        // block, after the title, address and flag.
        qToLittleEndian(kOverCapacity, overCapacity.data() + 4 + c * (32 + 2 * kOverCapacity) + 28);
    }
    QByteArray lastCountDiffers = CaptureBytes({2, 2, 2, 2});
    // Each block of {2,2,2,2} is 32 + 4 = 36 bytes long, so this rewrites only the fourth block's
    // count.
    qToLittleEndian<std::uint32_t>(3, lastCountDiffers.data() + 4 + 3 * 36 + 28);
    QByteArray shortWithMatchingLength(100, '\0');
    // The length matches the 100-byte size but is below the 132-byte header.
    shortWithMatchingLength[0] = 100;

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte", QByteArray(1, '\x01')},
        {"shorter than the length field", QByteArray("\x03\0\0", 3)},
        {"length field above the size", CaptureBytes({1, 1, 1, 1}, 141)},
        {"length field below the size", CaptureBytes({1, 1, 1, 1}, 139)},
        {"one byte longer than the length says", oneBytePastLength},
        {"under 132 bytes with a matching length", shortWithMatchingLength},
        {"counts differ", CaptureBytes({1, 2, 0, 1})},
        {"counts differ in the last block", lastCountDiffers},
        {"equal counts that disagree with the length", CaptureBytes({2, 2, 2, 2}, 140)},
        {"huge counts", CaptureBytes({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 132)},
        // 132 + 8 * 0x20000000 wraps to 132 in 32 bits.
        {"counts that wrap the size",
         CaptureBytes({0x20000000, 0x20000000, 0x20000000, 0x20000000}, 132)},
        {"more points than a trace holds", overCapacity},
    };

    // The traces, visibility and configs are set to values that no default matches, so any partial
    // load would show in the snapshot.
    FillTraces(*traces_, 1000, 50000, [](std::int64_t i, std::size_t c) {
        return Wrapped(i - static_cast<std::int64_t>(c));
    });
    (*traces_)[2].SetVisible(false);
    configs_[1] = {0xDEADBEEF, 0, QStringLiteral("kept")};
    const ProgramState before = Snapshot(*traces_, configs_);

    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = PathOf("bad.dat");
        WriteWholeFile(path, testCase.bytes);
        // The in-memory parser must refuse the same bytes as the file loader.
        EXPECT_FALSE(ParseCaptureFile(testCase.bytes).has_value());

        // What the window does: apply only a file that loaded whole.
        const CaptureLoadResult result = LoadCaptureFile(NativePath(path));
        if (result.Outcome == CaptureLoadOutcome::Ok) {
            ApplyCaptureContents(result.Contents, *traces_, configs_);
        }
        EXPECT_EQ(result.Outcome, CaptureLoadOutcome::Invalid);
        EXPECT_EQ(CaptureLoadErrorText(result.Outcome), "Invalid file");
        // The state is compared after each case, so a change from any earlier case would also fail
        // here.
        EXPECT_TRUE(Snapshot(*traces_, configs_) == before);
    }
}

TEST_F(CaptureFileTest, PathsThatAreNoRegularFileAreInvalid) {
    // A pipe with no writer would block the open itself.
    const QString pipe = PathOf("pipe.dat");
    // 0600 lets only the owner read and write the pipe.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {PathOf("missing.dat"), dir_.path(), pipe}) {
        SCOPED_TRACE(path.toStdString());
        // A missing file, a directory and a pipe are all reported as Invalid, not as read
        // failures.
        EXPECT_EQ(LoadCaptureFile(NativePath(path)).Outcome, CaptureLoadOutcome::Invalid);
    }
    EXPECT_EQ(CaptureLoadErrorText(CaptureLoadOutcome::ReadFailed), "Can't perform file openning");
}

TEST_F(CaptureFileTest, ApplyingSetsFlagsAndVisibilityFromTheStoredFlags) {
    CaptureContents contents;
    // The stored flags cover zero, one, a value above one and a negative value.
    const std::int32_t stored[] = {0, 1, 5, -1};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        contents.Channels[c] = {QStringLiteral("T%1").arg(c),
                                static_cast<std::uint32_t>(c),
                                stored[c],
                                {-32768, 32767}};
    }
    // A channel that was on before is turned off, box and trace alike.
    configs_[0].Enabled = 1;
    (*traces_)[0].SetVisible(true);

    // Two samples per channel, so 2 points are applied.
    EXPECT_EQ(ApplyCaptureContents(contents, *traces_, configs_), 2);

    // Any nonzero stored flag becomes exactly 1, including −1.
    const std::int32_t expected[] = {0, 1, 1, 1};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(configs_[c].Enabled, expected[c]);
        EXPECT_EQ((*traces_)[c].Visible(), expected[c] == 1);
        EXPECT_EQ(configs_[c].Title, contents.Channels[c].Title);
        // The extremes of the 16-bit range survive applying unchanged.
        EXPECT_EQ((*traces_)[c].Sample(0), -32768);
        EXPECT_EQ((*traces_)[c].Sample(1), 32767);
        EXPECT_EQ((*traces_)[c].GetDataX(1), 1.0);
    }
}

}  // namespace
}  // namespace tracelet
