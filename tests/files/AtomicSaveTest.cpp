#include "files/AtomicSave.h"

#include "FileTestHelpers.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

TEST(AtomicSaveTest, FailuresAreReportedWithThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    const QString cases[] = {dir.filePath("taken"), dir.filePath("missing/out.bin")};
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const SaveResult result = SaveAtomically(path, QByteArray("data"));
        EXPECT_FALSE(result);
        EXPECT_EQ(result.ErrorText, "Can't write file " + path);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
}

// A write that goes wrong half way must leave the previous file whole and no stray files.
TEST(AtomicSaveTest, FailedWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("config.dat");
    WriteWholeFile(path, "previous");

    const SaveResult result = SaveAtomically(path, [](QIODevice& file) {
        file.write("partial");
        static_cast<QSaveFile&>(file).cancelWriting();
    });

    EXPECT_FALSE(result);
    EXPECT_EQ(ReadWholeFile(path), "previous");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.dat"});
}

}  // namespace
}  // namespace tracelet
