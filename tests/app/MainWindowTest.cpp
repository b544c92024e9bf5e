/*
 * Tests of the main window through its widgets, actions and files, each test starting the program
 * in its own temporary folder with recorded dialogs. They cover the first start and the settings
 * file written at close, how stored settings come back or are rejected, typing limits in titles
 * and address edits, runs on the demo device and on a missing port, saving, loading and exporting
 * captures, including saves cut short by a file size limit, and the fixed layout of menus and
 * toolbar. Port dialog and terminal tests register a handler with WhenModalIsUp before triggering
 * the action that opens the modal window, so the handler can act on the window while it is shown.
 */
#include "AppTestHelpers.h"
#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "app/Program.h"
#include "common/RecordingDialogs.h"
#include "files/SettingsFile.h"
#include "files/SettingsLocation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tracelet {
namespace {

TEST_F(MainWindowTest, FirstStartWithoutSettingsFile) {
    Start();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Window().windowTitle(), "Tracelet");
    // Only lower bounds are checked, so a larger window still passes.
    EXPECT_GE(Window().minimumWidth(), 1024);
    EXPECT_GE(Window().minimumHeight(), 660);
    for (int channel = 1; channel <= 4; ++channel) {
        EXPECT_EQ(Edit(QStringLiteral("Ch%1Title").arg(channel))->text(),
                  QStringLiteral("CH%1").arg(channel));
        EXPECT_EQ(Edit(QStringLiteral("Edit%1").arg(channel))->text(), "00000000");
        EXPECT_TRUE(Box(channel)->isChecked());
        EXPECT_TRUE(program->traces[static_cast<std::size_t>(channel - 1)].Visible());
        EXPECT_EQ(Edit(QStringLiteral("Ch%1DataEdit").arg(channel))->text(), "0");
    }
    EXPECT_EQ(Window().StatusPanelText(1), kBuiltInSummary);
    // The built-in summary is 57 characters long, including its padding spaces.
    EXPECT_EQ(kBuiltInSummary.size(), 57);
    EXPECT_TRUE(Action("ComChkSum")->isChecked());
    EXPECT_FALSE(Action("ComChkCrc")->isChecked());
    EXPECT_TRUE(Action("Dec1")->isChecked());
    EXPECT_TRUE(Action("ToolButton_Move")->isChecked());
    for (const char* disabled : {"ToolButton_Resume", "UnZoom", "ReZoom"}) {
        EXPECT_FALSE(Action(QString::fromLatin1(disabled))->isEnabled()) << disabled;
    }
    EXPECT_TRUE(Button("Run")->isEnabled());
    EXPECT_FALSE(Button("Stop")->isEnabled());
    // Before any run the traces already hold 50000 points and the sample counter agrees with them.
    EXPECT_EQ(program->traces.GetCount(), 50000);
    EXPECT_EQ(program->run.SampleCounter(), 50000u);

    CloseProgram();
    // Closing the program writes the settings file even though nothing was changed.
    const QByteArray written = ReadFile(SettingsPath());
    // A settings file written by the program is exactly 140 bytes.
    ASSERT_EQ(written.size(), 140);
    EXPECT_EQ(written.left(4), QByteArray::fromHex("8c000000"));
}

TEST_F(MainWindowTest, SettingsSurviveCloseAndStart) {
    Start();
    // Each TypeInto leaves the edit, so the value is taken in before the program is closed.
    TypeInto("Ch1Title", "Motor");
    TypeInto("Edit1", "1a2b");
    TypeInto("Edit3", "FFFFFFFF");
    Box(2)->click();
    Action("ComChkCrc")->trigger();
    program->portSettings = {3, 115200, 7, 1, 2, {}};
    // The text is read back before closing; on restart the same address shows padded with zeros to
    // eight digits.
    EXPECT_EQ(Edit("Edit1")->text(), "1A2B") << "letters turn to upper case as typed";
    CloseProgram();

    Start();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Edit("Ch1Title")->text(), "Motor");
    EXPECT_EQ(Edit("Edit1")->text(), "00001A2B");
    EXPECT_EQ(Edit("Edit3")->text(), "FFFFFFFF");
    // The typed text "FFFFFFFF" becomes the largest 32-bit address, not a parse failure.
    EXPECT_EQ(program->channelConfigs[2].Address, 0xFFFFFFFFu);
    EXPECT_TRUE(Box(1)->isChecked());
    EXPECT_FALSE(Box(2)->isChecked());
    EXPECT_FALSE(program->traces[1].Visible());
    EXPECT_TRUE(Action("ComChkCrc")->isChecked());
    EXPECT_EQ(program->linkMode, LinkMode::Crc16);
    // The port settings set directly on the program come back equal after a restart, field for
    // field.
    EXPECT_EQ(program->portSettings, (PortSettings{3, 115200, 7, 1, 2, {}}));
    EXPECT_EQ(Window().StatusPanelText(1),
              "|COM3|Baud = 115200|Data Length = 7|ODDPARITY |TWOSTOPBITS ");
}

TEST_F(MainWindowTest, StoredValuesOutsideTheUsualOnesAreKept) {
    StoredSettings stored;
    // A value of 5 ticks box 1 just as 1 would, while 0 leaves box 2 unticked.
    stored.Channels[0].Enabled = 5;
    stored.Channels[1].Enabled = 0;
    stored.Channels[3].Title = QStringLiteral("A long title 19 chr");
    // 7 is no named LinkMode; the window still ticks the CRC entry for it.
    stored.Mode = static_cast<LinkMode>(7);
    WriteSettingsFile(EncodeSettingsFile(stored));
    Start();
    EXPECT_TRUE(Box(1)->isChecked());
    EXPECT_FALSE(Box(2)->isChecked());
    EXPECT_TRUE(Action("ComChkCrc")->isChecked());
    EXPECT_EQ(Edit("Ch4Title")->text(), "A long title 19 chr") << "a stored title is shown whole";
    CloseProgram();
    const QByteArray written = ReadFile(SettingsPath());
    ASSERT_EQ(written.size(), 140);
    EXPECT_EQ(written.mid(100, 8), QByteArray::fromHex("0100000000000000"));
    // The stored 7 is found again in the last four bytes of the rewritten file rather than being
    // replaced by the mode the menu shows.
    EXPECT_EQ(written.mid(136, 4), QByteArray::fromHex("07000000"));
    // The 19-character title and its terminating zero fill 20 bytes from offset 64.
    EXPECT_EQ(written.mid(64, 20), QByteArray("A long title 19 chr\0", 20));
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedAtClose) {
    // The settings folder does not exist, so the file cannot be written at close; the window is
    // never shown, and close is called on it directly.
    program = std::make_unique<Program>(folder.filePath("missing-folder"), dialogs,
                                        MeasureSettingsPath());
    // A missing folder raises nothing at construction; the single message appears only at close.
    EXPECT_TRUE(dialogs.Messages().empty());
    program->form1.close();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.Messages()[0].text.startsWith("The settings could not be saved."));
    program.reset();
}

TEST_F(MainWindowTest, BadLengthSettingsFileLeavesBoxesUnticked) {
    QByteArray bytes = EncodeSettingsFile(StoredSettings{});
    bytes.append('\0');  // 141 bytes, the length field says 140
    WriteSettingsFile(bytes);
    Start();
    // A file whose size disagrees with its length field is rejected with one message and none of
    // its contents are used.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"File Open Error"});
    for (int channel = 1; channel <= 4; ++channel) {
        // After the rejected read the boxes stay unticked, unlike a first start with no file at
        // all, where every box is ticked.
        EXPECT_FALSE(Box(channel)->isChecked());
        EXPECT_FALSE(program->traces[static_cast<std::size_t>(channel - 1)].Visible());
        EXPECT_EQ(Edit(QStringLiteral("Ch%1Title").arg(channel))->text(),
                  QStringLiteral("CH%1").arg(channel));
    }
    EXPECT_TRUE(Action("ComChkSum")->isChecked());
    CloseProgram();
    const QByteArray written = ReadFile(SettingsPath());
    ASSERT_EQ(written.size(), 140);
    // Closing rewrites a full 140-byte file over the rejected one.
    EXPECT_EQ(written.mid(100, 16), QByteArray::fromHex("01000000010000000100000001000000"));
}

TEST_F(MainWindowTest, TitleTypingStopsAtTenLatin1Characters) {
    Start();
    QLineEdit* title = Edit("Ch1Title");
    title->setFocus();
    title->selectAll();
    // Thirteen characters are typed, and only the first ten are kept.
    QTest::keyClicks(title, "0123456789ABC");
    EXPECT_EQ(title->text(), "0123456789");
    QTest::keyClick(title, Qt::Key_Backspace);
    for (const char* typed : {"\u00e9", "\u20ac"}) {
        // Events that carry only text feed characters with no key code: é fits Latin-1 and is
        // accepted into the single free slot, € does not.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                        QString::fromUtf8(typed));
        QApplication::sendEvent(title, &press);
    }
    EXPECT_EQ(title->text(), QString::fromUtf8("012345678\u00e9")) << "the euro sign is refused";

    // A paste keeps what fits.
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted text"));
    // Worked example: "012345678é" with the cursor after "012" loses "2" to Backspace, leaving
    // nine characters; the paste of "Pasted text" then keeps only "P", giving "01P345678é".
    title->setCursorPosition(3);
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text(), QString::fromUtf8("01P345678\u00e9"));
}

TEST_F(MainWindowTest, RunWithDemoAppendsPointsAndStopKeepsThem) {
    Start();
    StartDemoRun();
    // While a run lasts the caption carries the running suffix, and the buttons swap states.
    EXPECT_EQ(Window().windowTitle(), "Tracelet  ---  Running...");
    EXPECT_FALSE(Button("Run")->isEnabled());
    EXPECT_TRUE(Button("Stop")->isEnabled());
    ASSERT_TRUE(PointsArrive());
    // The sine at 20000000 is not all zeros.
    bool moving = false;
    const ChannelTrace& sine = program->traces[0];
    // Only the points after the 50000 prepared ones are checked, because those came from the demo
    // run.
    for (std::int32_t i = 50000; i < sine.GetCount(); ++i) {
        moving = moving || sine.GetDataY(i) != 0.0;
    }
    EXPECT_TRUE(moving);

    Button("Stop")->click();
    ExpectIdle();
    EXPECT_EQ(Window().windowTitle(), "Tracelet");
    const std::int32_t kept = program->traces.GetCount();
    EXPECT_GT(kept, 50000);
    // After STOP no more points may arrive; the count is checked again after 100 ms.
    QTest::qWait(100);
    EXPECT_EQ(program->traces.GetCount(), kept);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
}

TEST_F(MainWindowTest, RunOnAMissingPortLeavesTheButtons) {
    Start();
    program->portSettings.DevicePath = QStringLiteral("/dev/tracelet-no-such-port");
    // The extra point shows the failed run still prepared the traces afresh, taking the count back
    // to 50000.
    program->traces[0].AddXY(50000, 5);
    Button("Run")->click();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Open /dev/tracelet-no-such-port Err!"});
    ExpectIdle();
    EXPECT_EQ(Window().windowTitle(), "Tracelet");
    EXPECT_EQ(program->traces.GetCount(), 50000) << "the traces were prepared afresh";
}

TEST_F(MainWindowTest, AddressMessagesAtRun) {
    struct Case {
        QString edits[4];
        QStringList messages;
        bool runs;
    };
    // The first two cases report each bad channel and still run; in the third, one conversion
    // message ends the attempt with no run.
    const Case cases[] = {
        {{"12G4", "2", "3", "4"}, {"CH1 invalid address!"}, true},
        {{"1", "x", "3", "4y"}, {"CH2 invalid address!", "CH4 invalid address!"}, true},
        {{"1", "", "Z", "4"}, {"'0x' is not a valid integer value"}, false},
    };
    Start();
    program->portSettings.DevicePath = kDemoDevice;
    for (const Case& c : cases) {
        // Reset before every case, so the first case can show that an invalid edit leaves the
        // previous address in place.
        program->channelConfigs[0].Address = 0x777;
        dialogs.Clear();
        for (int channel = 0; channel < 4; ++channel) {
            Edit(QStringLiteral("Edit%1").arg(channel + 1))->setText(c.edits[channel]);
        }
        Button("Run")->click();
        EXPECT_EQ(dialogs.MessageTexts(), c.messages);
        EXPECT_EQ(program->run.IsRunning(), c.runs);
        if (c.edits[0] == "12G4") {
            EXPECT_EQ(program->channelConfigs[0].Address, 0x777u) << "the old address stays";
        }
        if (!c.runs) {
            // The port stays open although the run never started.
            EXPECT_TRUE(program->port.IsOpen()) << "a failed conversion leaves the port open";
            ExpectIdle();
        }
        // Clicked after every case so that the next case starts from an idle window.
        Button("Stop")->click();
    }
}

TEST_F(MainWindowTest, LeavingAnAddressEditChecksIt) {
    Start();
    // "zz" is not hex, and leaving the edit reports it for that channel alone.
    TypeInto("Edit2", "zz");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"CH2 invalid address!"});
    // Nine digits are typed and the edit keeps eight, which become the channel's address.
    TypeInto("Edit2", "123456789");
    EXPECT_EQ(Edit("Edit2")->text(), "12345678") << "at most 8 characters";
    EXPECT_EQ(program->channelConfigs[1].Address, 0x12345678u);

    // Reaching the menus from the keyboard (Alt) only borrows the focus: no check, no message.
    dialogs.Clear();
    QLineEdit* edit = Edit("Edit2");
    edit->setFocus(Qt::TabFocusReason);
    edit->setText("zz");
    // The menu bar takes the focus with MenuBarFocusReason, and the invalid text raises no
    // message.
    Window().menuBar()->setFocus(Qt::MenuBarFocusReason);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(MainWindowTest, SaveOpenAndExport) {
    Start();
    const QString capture = folder.filePath("capture.dat");
    dialogs.QueueFileAnswer(capture);
    Action("Save1")->trigger();
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_TRUE(dialogs.FileRequests()[0].save);
    EXPECT_EQ(dialogs.FileRequests()[0].options.filter, "Data(*.dat)|*.dat");
    EXPECT_EQ(dialogs.FileRequests()[0].options.defaultSuffix, "dat");
    EXPECT_TRUE(dialogs.FileRequests()[0].options.confirmOverwrite);
    // The capture is a 132-byte header plus 8 bytes for each of the 50000 prepared points.
    EXPECT_EQ(ReadFile(capture).size(), 132 + 8 * 50000);
    // A successful save puts the file's path into the caption.
    EXPECT_EQ(Window().windowTitle(), "Tracelet--" + capture);

    const QString exported = folder.filePath("values.mdt");
    dialogs.QueueFileAnswer(exported);
    Action("SaveforMatlabAna1")->trigger();
    EXPECT_EQ(dialogs.FileRequests()[1].options.filter, "Data(*.mdt)|*.mdt");
    EXPECT_EQ(dialogs.FileRequests()[1].options.defaultSuffix, "mdt");
    const QByteArray exportBytes = ReadFile(exported);
    // The export is 4 bytes longer than 8 bytes per prepared point.
    EXPECT_EQ(exportBytes.size(), 4 + 8 * 50000);
    EXPECT_EQ(exportBytes.left(4), QByteArray::fromHex("50c30000"));

    // Change what the window shows, then load the capture back.
    TypeInto("Ch2Title", "Other");
    TypeInto("Edit2", "ABC");
    Box(3)->click();
    program->traces[0].AddXY(50000, 7);
    // The caption is reset so that the load itself must put the capture's path back.
    Window().setWindowTitle("Tracelet");
    dialogs.QueueFileAnswer(capture);
    Action("LoadData1")->trigger();
    // The open dialog asks with suffix "scd" even though the capture was saved as .dat.
    EXPECT_EQ(dialogs.FileRequests()[2].options.defaultSuffix, "scd");
    EXPECT_FALSE(dialogs.FileRequests()[2].save);
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(Edit("Ch2Title")->text(), "CH2");
    EXPECT_EQ(Edit("Edit2")->text(), "00000000");
    EXPECT_TRUE(Box(3)->isChecked());
    EXPECT_TRUE(program->traces[2].Visible());
    // The extra point is gone; loading replaces the traces with the 50000 points of the capture.
    EXPECT_EQ(program->traces.GetCount(), 50000);
    EXPECT_EQ(program->run.SampleCounter(), 50000u);
    EXPECT_EQ(Window().windowTitle(), "Tracelet--" + capture);
}

TEST_F(MainWindowTest, BadCaptureFileChangesNothing) {
    Start();
    const QString bad = folder.filePath("bad.dat");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // With its first four bytes the file is 133 bytes long, one more than the 132-byte header of a
    // saved capture.
    file.write(QByteArray::fromHex("84000000") + QByteArray(129, '\0'));  // one byte too many
    file.close();
    TypeInto("Ch1Title", "Kept");
    dialogs.Clear();
    dialogs.QueueFileAnswer(bad);
    Action("LoadData1")->trigger();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Invalid file");
    EXPECT_EQ(dialogs.Messages()[0].title, "File Error");
    // The error is offered with OK and Cancel, not OK alone.
    EXPECT_EQ(dialogs.Messages()[0].buttons, MessageButtons::OkCancel);
    // A rejected load leaves the title typed before it, the caption and the point count as they
    // were.
    EXPECT_EQ(Edit("Ch1Title")->text(), "Kept");
    EXPECT_EQ(Window().windowTitle(), "Tracelet");
    EXPECT_EQ(program->traces.GetCount(), 50000);
}

// A save that cannot finish (no folder, or the kernel cutting the writes short as a full disk
// does) is reported, keeps the previous file byte for byte, leaves no temporary file and does not
// take the file's name into the caption; the settings file at close too.
TEST_F(MainWindowTest, FailedSavesAreReportedAndKeepThePreviousFile) {
    Start();
    const QByteArray previous(64, 'p');
    struct Case {
        const char* action;
        QString path;
        rlim_t limit;
    };
    // The first two cases fail on a missing folder; the others write into a file that already
    // exists, under a 1000-byte file size limit.
    const Case cases[] = {
        {"Save1", folder.filePath("no-such-folder/capture.dat"), RLIM_INFINITY},
        {"SaveforMatlabAna1", folder.filePath("no-such-folder/values.mdt"), RLIM_INFINITY},
        {"Save1", folder.filePath("capture.dat"), 1000},
        {"SaveforMatlabAna1", folder.filePath("values.mdt"), 1000},
        {"ExportCsv1", folder.filePath("values.csv"), 1000},
        {"ExportMatlab1", folder.filePath("values.mat"), 1000},
    };
    for (const Case& saveCase : cases) {
        SCOPED_TRACE(saveCase.path.toStdString());
        // The limited cases are those with an existing file, which decides both the expected error
        // text and whether the previous bytes are compared.
        const bool existing = saveCase.limit != RLIM_INFINITY;
        if (existing) {
            QFile file(saveCase.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(previous), previous.size());
        }
        dialogs.Clear();
        dialogs.QueueFileAnswer(saveCase.path);
        {
            // The block limits the size-limit object's lifetime to the single save triggered
            // inside it.
            testing::FileSizeLimit limit(saveCase.limit);
            Action(QString::fromLatin1(saveCase.action))->trigger();
        }
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text,
                  "Can't write file " + saveCase.path + ": " +
                      (existing ? "File too large" : "No such file or directory"));
        EXPECT_EQ(Window().windowTitle(), "Tracelet");
        if (existing) {
            EXPECT_EQ(ReadFile(saveCase.path), previous);
        }
    }

    // Both files get the same 64 bytes so that each can be checked to have stayed as it was.
    WriteSettingsFile(previous);
    QFile ini(MeasureSettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ASSERT_EQ(ini.write(previous), previous.size());
    ini.close();
    dialogs.Clear();
    {
        // A 100-byte limit is below the 140 bytes of a settings file, so both writes at close
        // fail.
        testing::FileSizeLimit limit(100);
        CloseProgram();
    }
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_TRUE(dialogs.Messages()[0].text.startsWith("The settings could not be saved."));
    EXPECT_EQ(dialogs.Messages()[1].text,
              "The measuring settings could not be saved.\nCan't write file " +
                  MeasureSettingsPath() + ": File too large");
    EXPECT_EQ(ReadFile(SettingsPath()), previous);
    EXPECT_EQ(ReadFile(MeasureSettingsPath()), previous);
    // The folder holds only the files written before each save and the two settings files; a
    // failed save leaves no other file behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              QStringList({"capture.dat", "config.dat", "tracelet.ini", "values.csv", "values.mat",
                           "values.mdt"}));
}

TEST_F(MainWindowTest, FilesAreRefusedDuringARunFromMenuAndToolbarAlike) {
    Start();
    StartDemoRun();
    struct Entry {
        const char* action;
        const char* button;  // the toolbar button sharing the action, if any
    };
    for (const Entry& entry :
         {Entry{"Save1", "ToolButton_Save"}, Entry{"LoadData1", "ToolButton_Open"},
          Entry{"SaveforMatlabAna1", nullptr}, Entry{"ExportCsv1", nullptr},
          Entry{"ExportMatlab1", nullptr}}) {
        dialogs.Clear();
        Action(QString::fromLatin1(entry.action))->trigger();
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Please Stop First!!!"}) << entry.action;
        if (entry.button != nullptr) {
            dialogs.Clear();
            // The toolbar buttons are clicked as well as their actions triggered, since both must
            // give the refusal.
            QTest::mouseClick(Find<QToolButton>(QString::fromLatin1(entry.button)), Qt::LeftButton);
            EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Please Stop First!!!"}) << entry.button;
        }
    }
    // Every refusal comes before any file dialog is asked for.
    EXPECT_TRUE(dialogs.FileRequests().empty());
    EXPECT_EQ(Window().windowTitle(), "Tracelet  ---  Running...");
}

TEST_F(MainWindowTest, MenuEntryAndToolbarButtonShareOneAction) {
    Start();
    const std::pair<const char*, const char*> pairs[] = {
        {"LoadData1", "ToolButton_Open"},      {"Save1", "ToolButton_Save"},
        {"UnZoom", "ToolButton_UnZoom"},       {"ReZoom", "ToolButton_ReZoom"},
        {"ZoomIn", "ToolButton_ZoomIn"},       {"ZoomOut1", "ToolButton_ZoomOut"},
        {"XZoomIn", "ToolButton_ZoomInX"},     {"XAxisZoomOut", "ToolButton_ZoomOutX"},
        {"YAxisZoomIn", "ToolButton_ZoomInY"}, {"YAxisZoomOut", "ToolButton_ZoomOutY"},
        {"ZoomFit1", "ToolButton_ZoomFit"},    {"ZoomAll1", "ToolButton_ZoomAll"},
    };
    for (const auto& [action, button] : pairs) {
        QToolButton* toolButton = Find<QToolButton>(QString::fromLatin1(button));
        ASSERT_NE(toolButton, nullptr);
        // Equality of the default action shows the button and the menu entry are the same QAction,
        // not two with equal texts.
        EXPECT_EQ(toolButton->defaultAction(), Action(QString::fromLatin1(action))) << button;
    }
    // These captions and tooltips are pinned exactly as the program shows them.
    EXPECT_EQ(Find<QToolButton>("ToolButton_ZoomIn")->defaultAction()->iconText(), "Zoon In");
    EXPECT_EQ(Find<QToolButton>("ToolButton_UnZoom")->toolTip(), "ReZoom");
    EXPECT_EQ(Find<QToolButton>("ToolButton_ReZoom")->toolTip(), "UnZoom");
}

TEST_F(MainWindowTest, MenusAndToolbarHoldEveryEntryInOrderWithItsTexts) {
    Start();
    // Menu captions as shown, "-" for a separator, ">" before a sub-menu's entries. The View
    // menu's measuring entries follow the specified ones.
    const std::pair<const char*, QStringList> menus[] = {
        {"&File",
         {"&Open", "&Save", "Open Wor&kspace...", "Save &Workspace...", "Save for Matlab Analysis",
          "Export &CSV...", "Export &MATLAB...", "&Record...", "Stop Recordin&g",
          "Export Picture...", "-", "&Exit"}},
        {"&Edit", {"Copy Picture"}},
        {"&Setup",
         {"Communication &Setup", "Communication &Protocol", ">Check Sum", ">CRC16 ",
          "&Variables...", "Target features"}},
        {"&View",
         {"Un Zoom",
          "Re Zoom ",
          "-",
          "Zoom In",
          "Zoom Out",
          "-",
          "X Axis Zoom In",
          "X Axis Zoom Out",
          "-",
          "Y Axis Zoom In",
          "Y Axis Zoom Out",
          "-",
          "Zoom Fit",
          "Zoom All",
          "-",
          "&Data Format",
          ">Hex",
          ">Dec",
          "-",
          "&Time Axis",
          "Sample &Period...",
          "Channel &Scaling",
          ">CH1...",
          ">CH2...",
          ">CH3...",
          ">CH4...",
          "Statistics",
          "Spectrum",
          "&Derived Channels...",
          "&Trigger",
          "&XY"}},
        {"Tools", {"DAzo &Assistant", "&Calc", "&Notepad"}},
        {"&Help", {"&About...", "Communication Protocol"}},
    };
    const QList<QAction*> bar = Window().menuBar()->actions();
    // Six top-level menus, matched one by one against the list above.
    ASSERT_EQ(bar.size(), 6);
    for (std::size_t m = 0; m < std::size(menus); ++m) {
        QAction* menuAction = bar[static_cast<int>(m)];
        EXPECT_EQ(menuAction->text(), menus[m].first);
        QStringList shown;
        for (QAction* entry : menuAction->menu()->actions()) {
            // Separators show as "-", and sub-menu entries follow their parent marked with ">", so
            // one list per menu covers both levels.
            shown << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
            if (entry->menu() != nullptr) {
                for (QAction* sub : entry->menu()->actions()) {
                    shown << ">" + sub->text();
                    // Radio entries pick one of several; the scaling entries open a dialog.
                    EXPECT_EQ(sub->isCheckable(), entry->menu()->objectName() != "ChannelScaling")
                        << sub->text().toStdString();
                }
            }
            // No menu entry carries a keyboard shortcut.
            EXPECT_TRUE(entry->shortcut().isEmpty()) << entry->text().toStdString();
        }
        EXPECT_EQ(shown, menus[m].second) << menus[m].first;
    }
    EXPECT_EQ(Action("SaveforMatlabAna1")->statusTip(),
              "Format: n+Ch1D1+...Ch1Dn+Ch2D1+...Ch2Dn+Ch3D1+...Ch3Dn+Ch4D1+...Ch4Dn,");

    struct Button {
        const char* name;  // nullptr: a separator
        const char* caption;
        const char* hint;
        bool check;
    };
    const Button buttons[] = {
        {"ToolButton_Open", "Open", "Open File", false},
        {"ToolButton_Save", "Save", "Save Data To File", false},
        {nullptr, "", "", false},
        {"ToolButton_Resume", "Resume", "Resume", false},
        {"ToolButton_Pause", "Pause  ", "Pause", false},
        {nullptr, "", "", false},
        {"ToolButton_Move", "Move", "Move", true},
        {"ToolButton_ZoomAxis", "Zoom Axis", "Stretch", true},
        {nullptr, "", "", false},
        {"ToolButton_ZoomIn", "Zoon In", "Zoom In", false},
        {"ToolButton_ZoomOut", "Zoom Out", "Zoom Out", false},
        {nullptr, "", "", false},
        {"ToolButton_ZoomInX", "Zoom In X", "X-Axis Zoom In ", false},
        {"ToolButton_ZoomOutX", "Zoom Out X", "X-Axis Zoom Out", false},
        {nullptr, "", "", false},
        {"ToolButton_ZoomInY", "Zoom In Y", "Y-Axis Zoom In ", false},
        {"ToolButton_ZoomOutY", "Zoom Out Y", "Y-Axis Zoom Out", false},
        {nullptr, "", "", false},
        {"ToolButton_ZoomFit", "Zoom Fit", "Zoom Fit ", false},
        {"ToolButton_ZoomAll", "Zoom All", "Zoom All", false},
        {"ToolButton_UnZoom", "Un Zoom", "ReZoom", false},
        {"ToolButton_ReZoom", "Re Zoom", "UnZoom", false},
        {nullptr, "", "", false},
        {"ToolButton_Sel", "Select", "Select", true},
        {"ToolButton_ZoomSel", "Zoom Sel", "Zoom Box", true},
        {"ToolButton_Cursor", "Cursor", "Cursor", true},
        {nullptr, "", "", false},
    };
    auto* toolBar = Find<QToolBar>("ToolBar1");
    const QList<QAction*> onBar = toolBar->actions();
    // The count includes separators, so a missing or extra separator fails here before the loop
    // runs.
    ASSERT_EQ(onBar.size(), static_cast<qsizetype>(std::size(buttons)));
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        const Button& expected = buttons[i];
        QAction* action = onBar[static_cast<int>(i)];
        if (expected.name == nullptr) {
            EXPECT_TRUE(action->isSeparator()) << "position " << i;
            continue;
        }
        // widgetForAction gives the button the toolbar created for the action, whose object name
        // and tooltip are checked.
        QWidget* button = toolBar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << expected.name;
        EXPECT_EQ(button->objectName(), expected.name);
        EXPECT_EQ(action->iconText(), expected.caption) << expected.name;
        EXPECT_EQ(button->toolTip(), expected.hint) << expected.name;
        // Each button's tooltip and its action's status tip are the same text.
        EXPECT_EQ(action->statusTip(), expected.hint) << expected.name;
        EXPECT_EQ(action->isCheckable(), expected.check) << expected.name;
        // Every button must have an icon.
        EXPECT_FALSE(action->icon().isNull()) << expected.name;
    }
}

TEST_F(MainWindowTest, LinkModeItemsMarkExactlyOne) {
    Start();
    // Triggering one of the two entries unchecks the other and sets linkMode to match.
    Action("ComChkCrc")->trigger();
    EXPECT_EQ(program->linkMode, LinkMode::Crc16);
    EXPECT_TRUE(Action("ComChkCrc")->isChecked());
    EXPECT_FALSE(Action("ComChkSum")->isChecked());
    Action("ComChkSum")->trigger();
    EXPECT_EQ(program->linkMode, LinkMode::Checksum);
    EXPECT_FALSE(Action("ComChkCrc")->isChecked());
    EXPECT_TRUE(Action("ComChkSum")->isChecked());
}

TEST_F(MainWindowTest, StatusBarClickAndMenuEntryOpenTheDialogAndRefreshTheSummary) {
    Start();
    // Worked example: the first call finds parity not yet 2 and picks "Even", which leaves parity
    // at 2; the second finds 2 and picks "Odd", which leaves 1.
    const auto pickEvenThenExit = [this] {
        WhenModalIsUp([this] {
            auto* parity = program->CommForm().findChild<QComboBox*>("ComboBox3");
            PickEntry(*parity, program->portSettings.Parity == 2 ? "Odd" : "Even");
            program->CommForm().findChild<QPushButton*>("Exit")->click();
        });
    };
    pickEvenThenExit();
    // A click on the status bar opens the same port dialog as the menu entry.
    QTest::mouseClick(Window().statusBar(), Qt::LeftButton);
    EXPECT_EQ(program->portSettings.Parity, 2);
    EXPECT_TRUE(Window().StatusPanelText(1).endsWith("|EVENPARITY|ONESTOPBIT  "));

    pickEvenThenExit();
    Action("CommunicationNoSetup1")->trigger();
    EXPECT_EQ(program->portSettings.Parity, 1);
    EXPECT_TRUE(Window().StatusPanelText(1).endsWith("|ODDPARITY |ONESTOPBIT  "));
    // Leaving the dialog with Exit leaves the port closed.
    EXPECT_FALSE(program->port.IsOpen());
}

TEST_F(MainWindowTest, TerminalSetupOpensTheDialogAndRefreshesTheTerminalSummary) {
    Start();
    auto* terminalSummary = program->Terminal().findChild<QLabel*>("StatusText");
    ASSERT_NE(terminalSummary, nullptr);
    EXPECT_EQ(terminalSummary->text(), kBuiltInSummary);
    WhenModalIsUp([this] {
        PickEntry(*program->CommForm().findChild<QComboBox*>("ComboBox3"), "Even");
        program->CommForm().findChild<QPushButton*>("Exit")->click();
    });
    // The setup entry is reached through the terminal's own action, and afterwards its summary and
    // the main window's status panel must match.
    program->Terminal().findChild<QAction*>("DAzoSetup")->trigger();
    EXPECT_TRUE(terminalSummary->text().endsWith("|EVENPARITY|ONESTOPBIT  "));
    EXPECT_EQ(Window().StatusPanelText(1), terminalSummary->text()) << "no stale main summary";
}

TEST_F(MainWindowTest, FailedReopenDuringARunStopsIt) {
    Start();
    StartDemoRun();
    program->portSettings.DevicePath = QStringLiteral("/dev/tracelet-no-such-port");
    // Button1 reopens the port with the current settings; the missing device makes that reopen
    // fail while a run is going.
    WhenModalIsUp([this] { program->CommForm().findChild<QPushButton*>("Button1")->click(); });
    Action("CommunicationNoSetup1")->trigger();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Open /dev/tracelet-no-such-port Err!"});
    ExpectIdle();
    EXPECT_EQ(Window().windowTitle(), "Tracelet");
}

// OK in the port dialog reopens the line; the simulated board stays powered, as a real one
// would, so the traces keep their waveforms instead of turning to zeros.
TEST_F(MainWindowTest, ReopenDuringARunKeepsItGoing) {
    Start();
    // The run starts at 115200 baud so that the dialog's change to 625000 is a real change.
    program->portSettings.BaudRate = 115200;
    StartDemoRun();
    ASSERT_TRUE(PointsArrive());
    WhenModalIsUp([this] {
        PickEntry(*program->CommForm().findChild<QComboBox*>("ComboBox2"), "625000");
        program->CommForm().findChild<QPushButton*>("Button1")->click();
    });
    Action("CommunicationNoSetup1")->trigger();
    EXPECT_TRUE(program->run.IsRunning());
    EXPECT_TRUE(program->port.IsOpen());
    EXPECT_EQ(program->portSettings.BaudRate, 625000);
    EXPECT_TRUE(dialogs.Messages().empty());

    // Counting from the reopen, the wait asks for at least 500 points beyond it.
    const std::int32_t reopenedAt = program->traces.GetCount();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return program->traces.GetCount() > reopenedAt + 500; }, 10000));
    const ChannelTrace& sine = program->traces[0];
    int nonZero = 0;
    // The first ten points after the reopen are skipped, and more than 400 of the rest must be
    // non-zero.
    for (std::int32_t i = reopenedAt + 10; i < sine.GetCount(); ++i) {
        nonZero += sine.Sample(i) != 0 ? 1 : 0;
    }
    EXPECT_GT(nonZero, 400) << "the sine goes on after the reopen";
}

TEST_F(MainWindowTest, TerminalEntryStopsTheRunFirst) {
    Start();
    const auto openTerminal = [this] {
        bool portInUse = true;
        WhenModalIsUp([this, &portInUse] {
            // Read while the terminal is shown, so it proves the run was stopped and the port
            // closed before the terminal appeared.
            portInUse = program->run.IsRunning() || program->port.IsOpen();
            program->Terminal().close();
        });
        Action("DuzEzoruZevazired1")->trigger();
        EXPECT_FALSE(portInUse);
        ExpectIdle();
        EXPECT_FALSE(program->port.IsOpen());
        EXPECT_EQ(Window().windowTitle(), "Tracelet");
    };
    StartDemoRun();
    openTerminal();

    // Without a run, a port left open by the settings dialog's OK is closed too.
    WhenModalIsUp([this] { program->CommForm().findChild<QPushButton*>("Button1")->click(); });
    Action("CommunicationNoSetup1")->trigger();
    ASSERT_TRUE(program->port.IsOpen());
    openTerminal();
}

TEST_F(MainWindowTest, CloseDuringARunStopsAndStillSaves) {
    Start();
    StartDemoRun();
    ASSERT_TRUE(PointsArrive());
    // Exit during a run stops it, closes the port and still writes the settings file.
    Action("Exit1")->trigger();
    EXPECT_FALSE(Window().isVisible());
    EXPECT_FALSE(program->run.IsRunning());
    EXPECT_FALSE(program->port.IsOpen());
    const QByteArray written = ReadFile(SettingsPath());
    EXPECT_EQ(written.size(), 140 + 5) << "DEMO is kept after the 140 bytes";
    // The window was closed by the Exit action, so the Program is only destroyed, without
    // CloseProgram.
    program.reset();
}

}  // namespace
}  // namespace tracelet
