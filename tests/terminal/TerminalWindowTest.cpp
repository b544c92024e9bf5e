/*
 * Drives the terminal window as a user would, on a pseudo-terminal whose far end the test reads
 * and writes, using the fixtures from TerminalWindowFixture.h. Dialogs are recorded rather than
 * shown, so error messages are checked as texts. The first tests cover the port: captions, the
 * receive timer, a failed open, device loss, and closing and reopening the window. Later tests
 * cover modal show, setup requests, Tab order, the newer options at their defaults and at minimum
 * size, and settings carried into a second window through a tracelet.ini that the measuring
 * settings also write.
 */
#include "TerminalWindowFixture.h"

#include "files/MeasureSettingsFile.h"
#include "serial/PortSettings.h"

#include <QAction>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>

namespace tracelet {
namespace {

// The window itself: the port, the status bar, the settings, closing, the layout and Tab order.

TEST_F(TerminalWindowTest, StartsWithItsControlsAndTexts) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DAzo Assistant"));
    EXPECT_EQ(form.size(), QSize(1024, 660));
    EXPECT_EQ(form.minimumSize(), QSize(735, 660));
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    EXPECT_EQ(Text("Label2"), QStringLiteral("Closed"));
    EXPECT_EQ(Text("Button_StopReceive"), QStringLiteral("Stop Receivng"));
    EXPECT_EQ(Text("Label1"), QStringLiteral("0"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));
    EXPECT_EQ(Child<QLineEdit>("Edit1")->text(), QStringLiteral("30"));
    EXPECT_TRUE(Child<QCheckBox>("CheckBox3")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(Child<QPushButton>("BitBtn1")->text(), QStringLiteral("CRC16 Generate"));
    // Hex columns line up: every character is as wide as any other (some monospace fonts do not
    // declare themselves fixed-pitch, so the widths are what counts).
    const QFontMetrics metrics(Display().font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("WWWW")));
    // The receive tick only starts once a port opens.
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
}

TEST_F(TerminalWindowTest, OpenAndCloseSetCaptionsAndPortState) {
    // PortOpened has to fire once for each successful open, and never for a failed one.
    QSignalSpy summaryRefreshes(&form, &TSComAssistantForm::PortOpened);
    Open();
    EXPECT_EQ(summaryRefreshes.count(), 1);
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Close"));
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Openned!"));
    EXPECT_TRUE(TimerActive("ReceiveTimer"));

    Click("Button_OpenClose");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Closed!"));
    // Close leaves the tick running; with no port it reads nothing.
    EXPECT_TRUE(TimerActive("ReceiveTimer"));
    // Bytes arriving after the close must not be counted. The 500 ms wait gives the still-running
    // tick several chances to read them.
    peer.Send(QByteArray("abc"));
    QTest::qWait(500);
    EXPECT_EQ(Text("Label1"), QStringLiteral("0"));
    // The tick keeps running with no port, and that must not produce a read error message.
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(TerminalWindowTest, FailedOpenNamesThePortAndChangesNothing) {
    QSignalSpy summaryRefreshes(&form, &TSComAssistantForm::PortOpened);
    settings.DevicePath = QStringLiteral("/dev/tracelet-no-such-device");
    Click("Button_OpenClose");
    EXPECT_EQ(summaryRefreshes.count(), 0);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Open /dev/tracelet-no-such-device Err!")});
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    // A failed open leaves the start caption "Closed", not " Closed!", which only a close sets.
    EXPECT_EQ(Text("Label2"), QStringLiteral("Closed"));
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
}

TEST_F(TerminalWindowTest, DeviceLossClosesAsCloseDoesAndTellsTheUser) {
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("01"), true);
    Click("Button_Send");
    // Closing the master end makes the program's next read fail. The message arrives through the
    // event loop, so the test waits for it.
    peer.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }));
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Read %1 Err!").arg(peer.SlavePath())});
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Closed!"));
    EXPECT_FALSE(TimerActive("AutoSendTimer"));
    // The send button comes back only after the pending write settles through the event loop, so
    // the test waits for it.
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
}

TEST_F(TerminalWindowTest, ClosingTheWindowClosesThePortAndKeepsTexts) {
    Open();
    peer.Send(QByteArray("\x12\x34"));
    // Label1 counts received bytes, so the two bytes sent from the far end show as "2".
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("2"); }));
    SetInput(QStringLiteral("AA"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(1), QByteArray("\xAA"));
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("250"));
    // Two clicks leave receiving in its starting state, but the caption then reads "Stop
    // receiving", as checked after the reopen.
    Click("Button_StopReceive");
    Click("Button_StopReceive");

    // Closing the window must close the port and stop both timers.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
    EXPECT_FALSE(TimerActive("AutoSendTimer"));

    form.show();
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Closed!"));
    // The port's reports of what left reach the send pane through the event loop; a close
    // settles them first, so the byte the far end got is counted.
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
    EXPECT_EQ(Text("Label1"), QStringLiteral("2"));
    EXPECT_TRUE(WaitFor([&] { return Text("Label3") == QStringLiteral("1"); }))
        << Text("Label3").toStdString();
    // The display shows each received byte as two hex digits followed by a space.
    EXPECT_EQ(Display().toPlainText(), QStringLiteral("12 34 "));
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("AA"));
    EXPECT_EQ(Child<QLineEdit>("Edit1")->text(), QStringLiteral("250"));
    EXPECT_EQ(Text("Button_StopReceive"), QStringLiteral("Stop receiving"));
}

// The terminal opens ready to type a frame: the keyboard focus is in the send box, wherever it was
// left the last time.
TEST_F(TerminalWindowTest, ShowModalFocusesTheSendBoxAndReturnsWhenTheWindowCloses) {
    // The focus is left in the display first, to show that ShowModal moves it to the send box
    // regardless.
    QTest::mouseClick(Child<QPlainTextEdit>("Memo2")->viewport(), Qt::LeftButton);
    form.hide();
    QWidget* focusWhileOpen = nullptr;
    // The timer fires inside the modal loop, records the focus, and closes the window. If
    // ShowModal did not return on close, the test would hang here.
    QTimer::singleShot(50, &form, [&] {
        focusWhileOpen = form.focusWidget();
        form.close();
    });
    form.ShowModal();
    EXPECT_EQ(focusWhileOpen, Child<QPlainTextEdit>("Memo1"));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
}

TEST_F(TerminalWindowTest, SetupMenuAndStatusBarAskForThePortSettings) {
    QSignalSpy requests(&form, &TSComAssistantForm::SetupRequested);
    form.SetPortSummary(BuildPortSummary(settings));
    auto* status = Child<QLabel>("StatusText");
    EXPECT_EQ(status->text(), BuildPortSummary(settings));

    // The menu action and a click on the status text each emit SetupRequested, giving two requests
    // in total.
    Child<QAction>("DAzoSetup")->trigger();
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 2);
}

// Tab walks the controls in the order they have always had, whichever part of the window owns
// them.
TEST_F(TerminalWindowTest, TabWalksTheControlsInTheirOrder) {
    QStringList order;
    QWidget* widget = &Display();
    // Goes once around the focus chain from the display. It keeps only named, Tab-reachable
    // widgets of this window, which skips unnamed inner widgets and widgets of other windows.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 && form.isAncestorOf(widget) &&
            !widget->objectName().isEmpty()) {
            order << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != &Display());
    const QStringList expected{QStringLiteral("Memo2"),
                               QStringLiteral("Button_OpenClose"),
                               QStringLiteral("Button_StopReceive"),
                               QStringLiteral("CheckBox3"),
                               QStringLiteral("CheckBox1"),
                               QStringLiteral("Edit1"),
                               QStringLiteral("Button_Send"),
                               QStringLiteral("Button_Stop"),
                               QStringLiteral("CheckBox2"),
                               QStringLiteral("BitBtn1"),
                               QStringLiteral("Memo1"),
                               QStringLiteral("CheckBoxHexDump"),
                               QStringLiteral("CheckBoxTimestamps"),
                               QStringLiteral("CheckBoxAppendCrc"),
                               QStringLiteral("LineEndingBox"),
                               QStringLiteral("Button_Log"),
                               QStringLiteral("LogFormatBox"),
                               QStringLiteral("SendHistoryBox"),
                               QStringLiteral("MacroButton1"),
                               QStringLiteral("MacroButton2"),
                               QStringLiteral("MacroButton3"),
                               QStringLiteral("MacroButton4"),
                               QStringLiteral("MacroButton5"),
                               QStringLiteral("MacroButton6"),
                               QStringLiteral("MacroButton7"),
                               QStringLiteral("MacroButton8")};
    EXPECT_EQ(order, expected);
}

TEST_F(TerminalAdditionsTest, NewOptionsStartInThePlainState) {
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxHexDump")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxTimestamps")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxAppendCrc")->isChecked());
    EXPECT_EQ(Child<QComboBox>("LineEndingBox")->currentText(), QStringLiteral("CR LF"));
    EXPECT_EQ(Child<QComboBox>("SendHistoryBox")->count(), 0);
    // An empty history box is disabled.
    EXPECT_FALSE(Child<QComboBox>("SendHistoryBox")->isEnabled());
    EXPECT_EQ(Text("Button_Log"), QStringLiteral("Log..."));
    EXPECT_FALSE(Child<QLabel>("LogStatus")->isVisible());
    for (int number = 1; number <= 8; ++number) {
        EXPECT_EQ(Macro(number)->text(), QStringLiteral("M%1").arg(number));
        // Buttons of undefined macros are not checkable; the next-session test shows a periodic
        // macro's button becoming checkable.
        EXPECT_FALSE(Macro(number)->isCheckable());
    }
    // Everything fits at the smallest size, and the display keeps most of the height.
    form.resize(form.minimumSize());
    QTest::qWait(50);
    EXPECT_GE(Display().height(), 150);
    for (int number = 1; number <= 8; ++number) {
        EXPECT_GE(Macro(number)->width(), Macro(number)->minimumWidth());
    }
    // At the smallest size the Log button and the format box must both still lie inside the
    // central widget.
    EXPECT_GE(Child<QPushButton>("Button_Log")->geometry().right(), 0);
    EXPECT_LE(Child<QComboBox>("LogFormatBox")->geometry().right(), form.centralWidget()->width());
}

TEST_F(TerminalAdditionsTest, SettingsComeBackInTheNextSessionBesideTheMeasuringOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tracelet.ini"));
    MeasureSettings measure;
    measure.TimeAxis = true;
    ASSERT_TRUE(SaveMeasureSettings(path, measure));
    {
        // This window reads and writes the given settings file instead of the default one.
        TSComAssistantForm first(port, dialogs, nullptr, path);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        auto* macro = first.findChild<QPushButton*>(QStringLiteral("MacroButton3"));
        WhenMacroDialogShows([](MacroDialog& dialog) {
            // Defines macro 3 as text content with CRC and a 500 ms period; the content's line
            // break is typed as Return.
            FillMacroDialog(dialog,
                            {QStringLiteral("Reset"), QStringLiteral("AT\nZ"), false, true, 500});
        });
        QTest::mouseClick(macro, Qt::LeftButton);
        ASSERT_EQ(macro->text(), QStringLiteral("Reset"));
        first.findChild<QComboBox*>(QStringLiteral("LineEndingBox"))->setCurrentIndex(1);
        first.findChild<QCheckBox*>(QStringLiteral("CheckBoxHexDump"))->setChecked(true);
        first.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText("12 34");
        // The send box is still in hex mode from its default, so the history entry is shown later
        // as "HEX 12 34". The port was never opened here, yet no error message may appear.
        QTest::mouseClick(first.findChild<QPushButton*>(QStringLiteral("Button_Send")),
                          Qt::LeftButton);
        // Closing the window writes the terminal's settings.
        first.close();
    }
    // The measuring settings are written at program close, after the terminal's.
    ASSERT_TRUE(SaveMeasureSettings(path, measure));
    EXPECT_EQ(LoadMeasureSettings(path), measure);

    // The settings are checked without showing the window, so they are already applied once it is
    // constructed.
    TSComAssistantForm next(port, dialogs, nullptr, path);
    EXPECT_EQ(next.findChild<QPushButton*>(QStringLiteral("MacroButton3"))->text(),
              QStringLiteral("Reset"));
    // The macro's 500 ms period makes its button checkable.
    EXPECT_TRUE(next.findChild<QPushButton*>(QStringLiteral("MacroButton3"))->isCheckable());
    EXPECT_EQ(next.findChild<QComboBox*>(QStringLiteral("LineEndingBox"))->currentText(),
              QStringLiteral("LF"));
    EXPECT_TRUE(next.findChild<QCheckBox*>(QStringLiteral("CheckBoxHexDump"))->isChecked());
    auto* history = next.findChild<QComboBox*>(QStringLiteral("SendHistoryBox"));
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->itemText(0), QStringLiteral("HEX 12 34"));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

}  // namespace
}  // namespace tracelet
