/*
 * These tests cover the About box, the protocol help window and the tool launcher on their own,
 * without the main window fixture. The About box and the help window are checked for content, key
 * handling and centring on the screen. The help text must include every firmware .c and .h file,
 * and it must not change when typed into. StartFirstInstalled and StartTool are run against a
 * temporary folder of shell scripts, each of which leaves a marker file beside itself when run.
 */
#include "app/help/TAboutBox.h"
#include "app/help/TProtocolForm.h"
#include "app/window/ToolLauncher.h"
#include "common/RecordingDialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(AboutBoxTest, ShowsNameAndVersionAndEnterCloses) {
    TAboutBox about;
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.findChild<QLabel*>("ProductName")->text(), "Tracelet");
    EXPECT_EQ(about.findChild<QLabel*>("Version")->text(), "Version:V20090206");
    EXPECT_FALSE(about.findChild<QLabel*>("ProgramIcon")->pixmap().isNull());
    EXPECT_TRUE(about.findChild<QPushButton*>("OKButton")->isDefault());
    about.show();
    about.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // Return presses the default OKButton, which accepts and hides the box.
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// Both help windows open in the middle of the screen, also when the main window is elsewhere.
TEST(SecondaryWindowsTest, AboutAndProtocolOpenCentredOnTheScreen) {
    QWidget mainWindow;
    // A small parent in the top-left corner makes centring on the parent differ from centring on
    // the screen.
    mainWindow.setGeometry(0, 0, 200, 150);
    mainWindow.show();
    TAboutBox about(&mainWindow);
    TProtocolForm help(&mainWindow);
    // The casts give the initializer list a single element type.
    for (QDialog* window : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&help)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QPoint offset =
            window->frameGeometry().center() - window->screen()->availableGeometry().center();
        // Placed before it is shown, when the frame's width is not known yet: off by the frame.
        EXPECT_LE(offset.manhattanLength(), 4);
        window->hide();
    }
}

TEST(ProtocolFormTest, ShowsTheFramesAndTheEmbeddedFirmwareReadOnly) {
    TProtocolForm help;
    auto* memo = help.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    const QString text = memo->toPlainText();
    EXPECT_EQ(text, TProtocolForm::HelpText());
    // These are frame lengths and byte field names that the help text must contain.
    for (const char* piece : {"17 bytes", "9 bytes", "18 bytes", "10 bytes",
                              "CH1_LL CH1_LH CH1_HL CH1_HH", "CRC_L CRC_H"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(piece))) << piece;
    }
    // The firmware part is the very files of the firmware folder, not a copy.
    const QDir folder(QStringLiteral(TRACELET_FIRMWARE_DIR));
    const QStringList files = folder.entryList({"*.c", "*.h"}, QDir::Files);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile firmware(folder.filePath(name));
        ASSERT_TRUE(firmware.open(QIODevice::ReadOnly));
        // Each firmware file must appear whole, read as UTF-8.
        EXPECT_TRUE(text.contains(QString::fromUtf8(firmware.readAll()))) << name.toStdString();
    }
    EXPECT_TRUE(text.contains("CRC_CHECK"));

    help.show();
    // The memo is read-only, so typed keys must leave the text as it was.
    QTest::keyClicks(memo, "typed");
    EXPECT_EQ(memo->toPlainText(), text);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
    // A nonzero maximum means the text is longer than the view.
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
}

// A stand-in program that leaves a mark when it runs.
QString WriteMarkingProgram(const QTemporaryDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // "$0" is the script's own path, so each script marks itself with a separate ".ran" file.
    script.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    script.close();
    // Without the owner's execute bit the script could not be started.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

TEST(ToolLauncherTest, StartsTheFirstProgramFoundAndNothingElse) {
    QTemporaryDir folder;
    const QString second = WriteMarkingProgram(folder, "second-tool");
    const QString third = WriteMarkingProgram(folder, "third-tool");
    // The search covers only the temporary folder; the first name is not there, so the second is
    // started.
    const auto started = StartFirstInstalled({"tracelet-missing-tool", "second-tool", "third-tool"},
                                             {folder.path()});
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(*started, second);
    // The program is started without waiting for it, so the test waits for its marker to appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(second + ".ran"); }, 5000));
    EXPECT_FALSE(QFile::exists(third + ".ran"));
}

TEST(ToolLauncherTest, NothingFoundTellsWhatWasLookedFor) {
    QTemporaryDir folder;
    RecordingDialogs dialogs;
    // Neither name exists in the empty folder, so the message lists both in the order given.
    StartTool("calculator", {"calc-one", "calc-two"}, dialogs, {folder.path()});
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"No calculator could be started. Looked for: calc-one, calc-two"});
}

TEST(ToolLauncherTest, ProgramNamesAreNotInterpretedByAShell) {
    QTemporaryDir folder;
    const QString marker = folder.filePath("shell-ran");
    // The whole string is one program name. If a shell ran it, the touch would create the marker.
    EXPECT_FALSE(StartFirstInstalled({"true; touch " + marker}, {}).has_value());
    // This gives any started process time to leave the marker before the check.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(marker));
}

}  // namespace
}  // namespace tracelet
