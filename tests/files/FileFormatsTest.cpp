/*
 * Tests the table of file formats. It checks that a name's extension picks a format and that each
 * format shows the right dialog filter text. It checks that each format's whole-file save and its
 * stream writer give identical bytes that load back. It also checks how names with no loadable
 * format fall back to the capture reader. The round-trip test walks FileFormats(), skips MATLAB,
 * and for formats without a load function compares bytes only.
 */
#include "files/FileFormats.h"

#include "FileTestHelpers.h"
#include "files/NativePath.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// The cases show the rules. Case does not matter ("RUN.DAT", "run.Csv"). A dot in a folder name is
// ignored ("a/b.c/run.mdt"). Only the last suffix counts ("run.dat.bak" has none). A bare "dat"
// has no extension, and a trailing slash yields no format.
TEST(FileFormatsTest, TheExtensionChoosesTheFormat) {
    struct Case {
        const char* name;
        std::optional<FileFormat> format;
    };
    const Case cases[] = {
        {"run.dat", FileFormat::CaptureFile},
        {"RUN.DAT", FileFormat::CaptureFile},
        {"a/b.c/run.mdt", FileFormat::AnalysisExport},
        {"run.Csv", FileFormat::Csv},
        {"run.mat", FileFormat::Matlab},
        {"run.txt", std::nullopt},
        {"dat", std::nullopt},
        {"run.dat.bak", std::nullopt},
        {"run.csv/", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileFormatOf(c.name), c.format) << c.name;
    }
}

// The window's dialogs show these texts as they always have.
TEST(FileFormatsTest, DialogFiltersAsTheWindowShowsThem) {
    // LoadFilter joins only the capture and CSV filters, in that order, with '|'.
    EXPECT_EQ(LoadFilter(), "Data(*.dat)|*.dat|CSV (*.csv)|*.csv");
    const std::pair<FileFormat, const char*> filters[] = {
        {FileFormat::CaptureFile, "Data(*.dat)|*.dat"},
        {FileFormat::AnalysisExport, "Data(*.mdt)|*.mdt"},
        {FileFormat::Csv, "CSV (*.csv)|*.csv"},
        {FileFormat::Matlab, "MATLAB (*.mat)|*.mat"},
    };
    for (const auto& [format, filter] : filters) {
        EXPECT_EQ(FileFormatInfoOf(format).filter, QLatin1StringView(filter)) << filter;
        // Each entry's own format must equal the key it was looked up by.
        EXPECT_EQ(FileFormatInfoOf(format).format, format) << filter;
    }
}

// A save of the whole file and a write into a stream the caller commits (the tool's way) give
// the same file, and what loads reads back the words that were saved.
TEST(FileFormatsTest, SaveAndStreamGiveTheSameFileThatLoadsBack) {
    QTemporaryDir dir;
    auto traces = MakeTraces();
    // Sample value is i * 1000 - c * 7; for channel index 2 at point 3 that is 3000 - 14 = 2986,
    // which the load below must return.
    FillTraces(*traces, 5, 0, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(i * 1000 - static_cast<std::int64_t>(c) * 7);
    });
    ExportDescription description;
    description.Configs[1].Title = QStringLiteral("Motor");
    description.Configs[1].Address = 0x20000002;
    for (const FileFormatInfo& info : FileFormats()) {
        if (info.format == FileFormat::Matlab) {
            continue;  // a MATLAB file stamps its time of making into its header
        }
        SCOPED_TRACE(info.extension.data());
        const QString saved = dir.filePath(QStringLiteral("saved.") + info.extension);
        const QString streamed = dir.filePath(QStringLiteral("streamed.") + info.extension);
        ASSERT_TRUE(info.save(saved, *traces, description));
        // The stream path is asserted step by step (Open, write, Commit) before its bytes are
        // compared with the whole-file save.
        SaveStream output(NativePath(streamed));
        ASSERT_TRUE(output.Open());
        info.write(output, *traces, description);
        ASSERT_TRUE(output.Commit());
        EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(streamed));

        // A format with a null load function is checked only for equal bytes.
        if (info.load == nullptr) {
            continue;
        }
        const FileLoadResult loaded = LoadFile(NativePath(saved));
        ASSERT_TRUE(loaded.Contents) << loaded.Message.toStdString();
        EXPECT_TRUE(loaded.Message.isEmpty()) << loaded.Message.toStdString();
        ASSERT_EQ(loaded.Contents->PointCount(), 5u);
        EXPECT_EQ(loaded.Contents->Channels[2].Samples[3], 3000 - 14);
        EXPECT_EQ(loaded.Contents->Channels[1].Title, "Motor");
        EXPECT_EQ(loaded.Contents->Channels[1].Address, 0x20000002u);
    }
}

// A name of no format that loads is read as a capture file, whose refusal names no file.
TEST(FileFormatsTest, OtherNamesLoadAsCaptureFiles) {
    QTemporaryDir dir;
    // "export.mdt" names a format without a loader, so it goes to the capture reader just like the
    // names of no format.
    for (const char* name : {"notes.txt", "export.mdt", "plain"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        WriteWholeFile(path, "not a capture");
        const FileLoadResult loaded = LoadFile(NativePath(path));
        EXPECT_FALSE(loaded.Contents) << name;
        EXPECT_TRUE(loaded.CaptureRefused) << name;
        EXPECT_EQ(loaded.Message, "Invalid file") << name;
    }
    // An upper-case CSV name still reaches the CSV reader: its refusal is not flagged as a capture
    // refusal, and its message names the file.
    const QString csv = dir.filePath(QStringLiteral("broken.CSV"));
    WriteWholeFile(csv, "not,a\ncapture\n");
    const FileLoadResult refused = LoadFile(NativePath(csv));
    EXPECT_FALSE(refused.Contents);
    EXPECT_FALSE(refused.CaptureRefused);
    EXPECT_TRUE(refused.Message.contains(QStringLiteral("broken.CSV")))
        << refused.Message.toStdString();
}

}  // namespace
}  // namespace tracelet
