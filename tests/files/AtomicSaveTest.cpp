#include "files/AtomicSave.h"

#include "FileSizeLimit.h"
#include "FileTestHelpers.h"

#include "files/AnalysisExport.h"
#include "files/CaptureFile.h"
#include "files/CsvExport.h"
#include "files/MatExport.h"
#include "files/MeasureSettingsFile.h"
#include "files/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tracelet {
namespace {

TEST(AtomicSaveTest, WritesAndReplacesTheTarget) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.bin");
    WriteWholeFile(path, "old contents that are longer");

    const SaveResult result = SaveAtomically(path, QByteArray("new"));

    EXPECT_TRUE(result);
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.bin"});
}

// The message names the file and says why, as the system put it.
TEST(AtomicSaveTest, FailuresAreReportedWithThePathAndWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const struct {
        QString path;
        const char* why;
    } cases[] = {{dir.filePath("taken"), "Is a directory"},
                 {dir.filePath("missing/out.bin"), "No such file or directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const SaveResult result = SaveAtomically(c.path, QByteArray("data"));
        EXPECT_FALSE(result);
        EXPECT_EQ(result.ErrorText, "Can't write file " + c.path + ": " + c.why);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}

struct FailingSaveCase {
    const char* name;
    rlim_t limit;  // bytes the kernel lets the save write before it cuts the write short
    std::function<SaveResult(const QString& path)> save;
};

// The kernel's file-size limit cuts the real writes short, as a full disk does: a small limit meets
// a buffered write at the final flush, a larger one a big write that bypasses the buffer. Every
// save must then fail with its message, which says why ("File too large" is the limit's word for
// a full disk's "No space left on device"), keep the previous file byte for byte and leave no
// temporary file.
TEST(AtomicSaveTest, ShortWritesFailEverySaveAndKeepThePreviousFile) {
    auto traces = MakeTraces();
    FillTraces(*traces, 20000, 0, [](std::int64_t i, std::size_t c) {
        return static_cast<std::int16_t>(i * (c + 1));
    });
    const ChannelConfigs configs = DefaultChannelConfigs();
    ExportDescription description;
    description.PeriodSeconds = 0.001;
    StoredSettings settings;
    settings.Port.DevicePath = QStringLiteral("/dev/ttyUSB0");

    const FailingSaveCase cases[] = {
        {"capture, buffered", 100,
         [&](auto& path) { return SaveCaptureFile(path, *traces, configs); }},
        {"capture, direct", 90000,
         [&](auto& path) { return SaveCaptureFile(path, *traces, configs); }},
        {"analysis export, buffered", 100,
         [&](auto& path) { return SaveAnalysisExport(path, *traces); }},
        {"analysis export, direct", 90000,
         [&](auto& path) { return SaveAnalysisExport(path, *traces); }},
        {"csv, buffered", 100,
         [&](auto& path) { return SaveCsvExport(path, *traces, description); }},
        {"csv, direct", 200000,
         [&](auto& path) { return SaveCsvExport(path, *traces, description); }},
        {"settings", 100, [&](auto& path) { return SaveSettingsFile(path, settings); }},
        {"matlab, header", 100,
         [&](auto& path) { return SaveMatExport(path, *traces, description); }},
        {"matlab, data", 300000,
         [&](auto& path) { return SaveMatExport(path, *traces, description); }},
        {"measuring settings", 100,
         [&](auto& path) { return SaveMeasureSettings(path, MeasureSettings{}); }},
    };
    for (const FailingSaveCase& saveCase : cases) {
        SCOPED_TRACE(saveCase.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("target.file");
        const QByteArray previous(50, 'p');
        WriteWholeFile(path, previous);

        SaveResult result;
        {
            testing::FileSizeLimit limit(saveCase.limit);
            result = saveCase.save(path);
        }

        EXPECT_FALSE(result);
        EXPECT_EQ(result.ErrorText, "Can't write file " + path + ": File too large");
        EXPECT_EQ(ReadWholeFile(path), previous);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"target.file"});
        // Without the limit the same save goes through.
        EXPECT_TRUE(saveCase.save(path));
    }
}

}  // namespace
}  // namespace tracelet
