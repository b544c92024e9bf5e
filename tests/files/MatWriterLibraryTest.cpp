#include "files/MatWriterLibrary.h"

#include "files/MatExport.h"

#include "FileTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

class MatWriterLibraryTest : public ::testing::Test {
  protected:
    void TearDown() override { SetMatWriterFolder({}); }
};

// Without a usable writer module a MATLAB export fails with a message that names the module and
// why, and the file it would have replaced stays as it was, with no temporary file beside it.
TEST_F(MatWriterLibraryTest, AnUnusableModuleFailsTheExportAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        QByteArray moduleBytes;  // null: no module file at all
        const char* reason;
    };
    const QByteArray otherBuild = [] {
        QFile module(QStringLiteral(TRACELET_OTHER_BUILD_MAT_WRITER));
        return module.open(QIODevice::ReadOnly) ? module.readAll() : QByteArray();
    }();
    ASSERT_FALSE(otherBuild.isEmpty());
    const Case cases[] = {
        {"missing", QByteArray(), "No such file or directory"},
        {"not a library", QByteArray("MATLAB, honestly"), "Cannot load library"},
        {"another build", otherBuild,
         "it is version 0.9-another-build, this program needs version "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir modules;
        QTemporaryDir dir;
        SetMatWriterFolder(modules.path());
        const QString module = MatWriterPath();
        ASSERT_EQ(QFileInfo(module).absolutePath(), modules.path());
        if (!test.moduleBytes.isNull()) {
            WriteWholeFile(module, test.moduleBytes);
        }
        const QString path = dir.filePath("run.mat");
        WriteWholeFile(path, "previous export");

        const SaveResult saved = SaveMatExport(path, *MakeTraces(), ExportDescription{});

        EXPECT_FALSE(saved);
        const QString expected =
            QStringLiteral("Can't write file %1: the MATLAB writer %2 could not be loaded: %3")
                .arg(path, module, QString::fromUtf8(test.reason));
        EXPECT_TRUE(saved.ErrorText.startsWith(expected)) << saved.ErrorText.toStdString();
        EXPECT_EQ(ReadWholeFile(path), "previous export");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"run.mat"}));
    }
}

// The module is looked for again after a failure: once it is back, the export works.
TEST_F(MatWriterLibraryTest, TheModuleBackInPlaceWritesAgain) {
    QTemporaryDir modules;
    QTemporaryDir dir;
    const QString path = dir.filePath("run.mat");
    SetMatWriterFolder(modules.path());
    ASSERT_FALSE(SaveMatExport(path, *MakeTraces(), ExportDescription{}));

    SetMatWriterFolder({});

    EXPECT_TRUE(SaveMatExport(path, *MakeTraces(), ExportDescription{}));
    EXPECT_TRUE(ReadWholeFile(path).startsWith("Tracelet traces"));
}

}  // namespace
}  // namespace tracelet
