#include "widgets/QtUserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tracelet {
namespace {

// "label|patterns" pairs become the dialog's filters; a label that already ends in its patterns
// is shown once, not as "Data(*.dat) (*.dat)".
TEST(QtUserDialogsTest, FiltersShowEachPatternOnce) {
    const struct {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"Data(*.dat)|*.dat", "Data(*.dat)"},
        {"Data|*.dat", "Data (*.dat)"},
        {"Data(*.dat)|*.mdt", "Data(*.dat) (*.mdt)"},
        {"Data(*.dat)|*.dat|All|*", "Data(*.dat);;All (*)"},
        {"", ""},
    };
    for (const auto& filterCase : cases) {
        EXPECT_EQ(ToQtFilter(QString::fromLatin1(filterCase.filter)).toStdString(),
                  filterCase.shown)
            << filterCase.filter;
    }
}

// Runs `answer` on the file dialog that the caller's next step opens, once it is up.
void AnswerFileDialog(const std::function<void(QFileDialog&)>& answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

QString Canonical(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

// Each file dialog, of whatever kind, starts in the folder of the file picked last; a cancelled
// dialog leaves that folder as it was.
TEST(QtUserDialogsTest, FileDialogsStartInTheFolderUsedLast) {
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString captures = scratch.filePath("captures");
    const QString exports = scratch.filePath("exports");
    ASSERT_TRUE(QDir().mkpath(captures) && QDir().mkpath(exports));
    const QString capture = QDir(captures).filePath("run.dat");
    QFile file(capture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QtUserDialogs dialogs;
    const FileDialogOptions open{"Data(*.dat)|*.dat", "dat", false};
    const FileDialogOptions save{"CSV (*.csv)|*.csv", "csv", true};
    QString startedIn;
    const auto pick = [&startedIn](const QString& path) {
        return [&startedIn, path](QFileDialog& dialog) {
            startedIn = Canonical(dialog.directory().absolutePath());
            dialog.selectFile(path);
            static_cast<QDialog&>(dialog).accept();  // QFileDialog hides it
        };
    };

    AnswerFileDialog(pick(capture));
    EXPECT_EQ(dialogs.AskOpenFileName(open), capture);

    AnswerFileDialog([&startedIn](QFileDialog& dialog) {
        startedIn = Canonical(dialog.directory().absolutePath());
        dialog.reject();
    });
    EXPECT_EQ(dialogs.AskSaveFileName(save), std::nullopt);
    EXPECT_EQ(startedIn, Canonical(captures));

    const QString exported = QDir(exports).filePath("run.csv");
    AnswerFileDialog(pick(exported));
    EXPECT_EQ(dialogs.AskSaveFileName(save), exported);
    EXPECT_EQ(startedIn, Canonical(captures)) << "the cancelled dialog changed nothing";

    AnswerFileDialog(pick(capture));
    EXPECT_EQ(dialogs.AskOpenFileName(open), capture);
    EXPECT_EQ(startedIn, Canonical(exports));
}

}  // namespace
}  // namespace tracelet
