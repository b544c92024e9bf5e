#include "files/RegularFile.h"

#include "FileTestHelpers.h"
#include "PipeOpenWatch.h"

#include "files/AtomicSave.h"
#include "files/IniGroupsFile.h"
#include "files/MatExport.h"
#include "files/NativePath.h"
#include "files/SettingsFile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace tracelet {
namespace {

struct PipeWriteCase {
    const char* name;
    std::function<SaveResult(const QString& path)> write;
};

// A named pipe where a file is to be written, as a user may pick by mistake: every writer refuses
// it at once, says why, and leaves the pipe as it was. None may wait in the open for a reader, nor
// replace the pipe with a file.
TEST(RegularFileTest, EveryWriterRefusesANamedPipeWithoutWaiting) {
    auto traces = MakeTraces();
    FillTraces(*traces, 10, 0, [](std::int64_t i, std::size_t) { return std::int16_t(i); });
    const PipeWriteCase cases[] = {
        {"open for writing",
         [](const QString& path) {
             QFile file;
             const auto failure =
                 OpenRegularFileForWriting(NativePath(path), WriteOpen::Replace, file);
             return failure ? SaveResult{false, SaveErrorText(path, failure->Reason)}
                            : SaveResult{true, {}};
         }},
        {"atomic save", [](const QString& path) { return SaveAtomically(path, "data"); }},
        {"settings", [](const QString& path) { return SaveSettingsFile(path, {}); }},
        {"matlab",
         [&](const QString& path) { return SaveMatExport(path, *traces, ExportDescription{}); }},
        {"ini groups",
         [](const QString& path) {
             return SaveIniGroups(
                 path, [](QStringView) { return true; }, "[Time]\n");
         }},
    };
    for (const PipeWriteCase& writeCase : cases) {
        SCOPED_TRACE(writeCase.name);
        QTemporaryDir dir;
        const QString pipe = dir.filePath("pipe.csv");
        const QString link = dir.filePath("link.csv");
        testing::PipeOpenWatch watch(pipe.toStdString());
        ASSERT_TRUE(watch.Made());
        ASSERT_TRUE(QFile::link(pipe, link));

        for (const QString& path : {pipe, link}) {
            const SaveResult written = writeCase.write(path);
            EXPECT_FALSE(written);
            EXPECT_EQ(written.ErrorText, "Can't write file " + path + ": not a regular file");
        }

        EXPECT_TRUE(watch.Finish()) << "waited in the open until a reader came";
        EXPECT_FALSE(QFileInfo(pipe).isFile());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System),
                  (QStringList{"link.csv", "pipe.csv"}));
    }
}

// A device is no file to write either, and a regular file opened for writing is emptied only then.
TEST(RegularFileTest, OpensOnlyRegularFilesForWriting) {
    QFile device;
    const auto refused = OpenRegularFileForWriting("/dev/null", WriteOpen::Replace, device);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Reason, "not a regular file");
    EXPECT_FALSE(device.isOpen());

    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    WriteWholeFile(path, "previous");
    {
        QFile file;
        EXPECT_FALSE(OpenRegularFileForWriting(NativePath(path), WriteOpen::Replace, file));
        EXPECT_EQ(file.write("new"), 3);
    }
    EXPECT_EQ(ReadWholeFile(path), "new");

    QFile taken;
    const auto existing = OpenRegularFileForWriting(NativePath(path), WriteOpen::CreateNew, taken);
    ASSERT_TRUE(existing);
    EXPECT_TRUE(existing->NameTaken);
    EXPECT_EQ(ReadWholeFile(path), "new");

    QFile missing;
    const auto noFolder = OpenRegularFileForWriting(NativePath(dir.filePath("none/log.txt")),
                                                    WriteOpen::Replace, missing);
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->Reason, "No such file or directory");
    EXPECT_FALSE(noFolder->NameTaken);
}

}  // namespace
}  // namespace tracelet
