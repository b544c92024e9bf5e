#include "files/SaveStream.h"

#include "FileTestHelpers.h"

#include "files/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

QStringList PartFiles(const QString& folder) {
    return QDir(folder).entryList({"*.part"}, QDir::Files);
}

// What was flushed is on disk beside the target while the stream is open, so a crash keeps it;
// the target changes only on Commit, and an uncommitted stream removes its file.
TEST(SaveStreamTest, FlushedBytesWaitBesideTheTargetUntilCommit) {
    QTemporaryDir dir;
    const QString target = dir.filePath("run.csv");
    WriteWholeFile(target, "previous");
    {
        SaveStream stream(NativePath(target));
        ASSERT_TRUE(stream.Open());
        ASSERT_TRUE(stream.Writer().Write("rows\n"));
        ASSERT_TRUE(stream.Writer().Flush());

        const QStringList parts = PartFiles(dir.path());
        ASSERT_EQ(parts.size(), 1);
        EXPECT_TRUE(parts.front().startsWith("run.csv.")) << parts.front().toStdString();
        EXPECT_EQ(ReadWholeFile(dir.filePath(parts.front())), "rows\n");
        EXPECT_EQ(ReadWholeFile(target), "previous");
    }
    EXPECT_EQ(ReadWholeFile(target), "previous");
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());

    SaveStream stream(NativePath(target));
    ASSERT_TRUE(stream.Open());
    stream.Writer().Write("new\n");
    EXPECT_TRUE(stream.Commit());
    EXPECT_EQ(ReadWholeFile(target), "new\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"run.csv"});
}

// Replacing a file keeps what the user set up around it: its permissions, and a symbolic link
// that names it stays a link.
TEST(SaveStreamTest, ReplacingKeepsPermissionsAndLinks) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.dat");
    const QString link = dir.filePath("link.dat");
    WriteWholeFile(real, "previous");
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(real, permissions));
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(SaveAtomically(link, QByteArray("new")));

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadWholeFile(real), "new");
    const auto forThisUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFile::permissions(real) & ~forThisUser, permissions);
    EXPECT_TRUE(PartFiles(dir.path()).isEmpty());
}

// Rows that cannot be had again survive a commit that fails (here the rename, the target having
// become a folder meanwhile) and writes that fail: each time under a new name beside the target
// that keeps its extension, so it opens as what it is, and never in place of another file.
TEST(SaveStreamTest, RescuesGoToANewNameEachTime) {
    QTemporaryDir dir;
    const QString target = dir.filePath("run.csv");
    WriteWholeFile(dir.filePath("run.rescued-1.csv"), "someone else's");

    SaveStream failedCommit(NativePath(target));
    ASSERT_TRUE(failedCommit.Open());
    failedCommit.RescueOnFailedCommit();
    ASSERT_TRUE(failedCommit.Writer().Write("first\n"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("run.csv/inside"));
    const SaveResult committed = failedCommit.Commit();
    EXPECT_FALSE(committed);
    EXPECT_EQ(committed.ErrorText, "Can't write file " + target + ": Is a directory");
    EXPECT_EQ(failedCommit.Rescued(), NativePath(dir.filePath("run.rescued-2.csv")));
    ASSERT_TRUE(QDir(dir.path()).rmpath("run.csv/inside"));

    for (const char* const rescue : {"run.rescued-3.csv", "run.rescued-4.csv"}) {
        SaveStream stream(NativePath(target));
        ASSERT_TRUE(stream.Open());
        ASSERT_TRUE(stream.Writer().Write(rescue));
        EXPECT_EQ(stream.Rescue(), NativePath(dir.filePath(rescue)));
    }
    SaveStream plain(NativePath(dir.filePath("run")));
    ASSERT_TRUE(plain.Open());
    EXPECT_EQ(plain.Rescue(), NativePath(dir.filePath("run.rescued-1")));

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"run.rescued-1", "run.rescued-1.csv", "run.rescued-2.csv",
                           "run.rescued-3.csv", "run.rescued-4.csv"}));
    EXPECT_EQ(ReadWholeFile(dir.filePath("run.rescued-1.csv")), "someone else's");
    EXPECT_EQ(ReadWholeFile(dir.filePath("run.rescued-2.csv")), "first\n");
    EXPECT_EQ(ReadWholeFile(dir.filePath("run.rescued-4.csv")), "run.rescued-4.csv");
}

}  // namespace
}  // namespace tracelet
