/*
 * Drives the terminal window through its fixtures. A test fills the send box, clicks widgets by
 * object name, and checks what the peer end of the line receives, the sent count in Label3, the
 * messages the fixture records, and whether timers are running. Between sends a test waits for
 * Button_Send to be enabled again, since it stays disabled while a frame is still outstanding.
 * Auto-send stopping and a stalled line are each run once for every way they can end, through
 * parameterized suites.
 */
#include "TerminalWindowFixture.h"

#include "terminal/SendFrame.h"

#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>

namespace tracelet {
namespace {

using namespace std::chrono_literals;

// Sending: single and periodic frames, refused input, CRC16, history, line breaks and a stalled
// line.

TEST_F(TerminalWindowTest, SingleSendPutsExactlyTheFrameOnTheLineAndCountsIt) {
    Open();
    auto* send = Child<QPushButton>("Button_Send");
    // The second argument selects hex; these tokens become the three bytes 01 0A FF.
    SetInput(QStringLiteral(" 1 a  FF\t"), true);
    Click("Button_Send");
    EXPECT_EQ(Receive(3), QByteArray("\x01\x0A\xFF"));
    // The count follows the bytes the port reports written, which may reach the peer first.
    EXPECT_TRUE(WaitFor([&] { return Text("Label3") == QStringLiteral("3"); }))
        << Text("Label3").toStdString();
    // The next frame is typed only once Send is enabled again, so two frames are never outstanding
    // at the same time.
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));

    // Text with a line break goes out as five bytes, with "\n" sent as "\r\n", so the count rises
    // from 3 to 3 + 5 = 8.
    SetInput(QStringLiteral("AB\nC"), false);
    Click("Button_Send");
    EXPECT_EQ(Receive(5), QByteArray("AB\r\nC"));
    EXPECT_TRUE(WaitFor([&] { return Text("Label3") == QStringLiteral("8"); }))
        << Text("Label3").toStdString();
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));

    // An empty frame writes nothing and counts nothing.
    SetInput(QString(), true);
    Click("Button_Send");
    // An empty hex frame puts no bytes on the line, so the peer has nothing to drain.
    EXPECT_TRUE(DrainPeer().isEmpty());
    EXPECT_EQ(Text("Label3"), QStringLiteral("8"));

    // A click on the count resets it to zero.
    Click("Label3");
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));
    // After the reset, one byte brings the count to 1, which shows the count does not keep the
    // earlier total.
    SetInput(QStringLiteral("55"), true);
    Click("Button_Send");
    EXPECT_EQ(Receive(1), QByteArray("\x55"));
    EXPECT_TRUE(WaitFor([&] { return Text("Label3") == QStringLiteral("1"); }))
        << Text("Label3").toStdString();
}

// Every hex refusal shows the same "invalid data!" text; only the length refusal says what is
// wrong. After each refusal Send is enabled again.
TEST_F(TerminalWindowTest, RefusedInputShowsWhyAndSendsNothing) {
    Open();
    struct RefusedCase {
        QString input;
        bool hex;
        QString message;
    };
    const RefusedCase cases[] = {
        {QStringLiteral("01,02"), true, QStringLiteral("invalid data!")},
        {QStringLiteral("0x01"), true, QStringLiteral("invalid data!")},
        {QStringLiteral("01\n02"), true, QStringLiteral("invalid data!")},
        {QStringLiteral("\u20ac"), false, QStringLiteral("invalid data!")},
        {QString(256, u'x'), false,
         QStringLiteral("Too much data! A frame holds at most 255 bytes.")},
    };
    for (const RefusedCase& c : cases) {
        dialogs.Clear();
        SetInput(c.input, c.hex);
        Click("Button_Send");
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{c.message}) << qPrintable(c.input.left(10));
        EXPECT_TRUE(Child<QPushButton>("Button_Send")->isEnabled());
    }
    // None of the refused inputs reached the line or the count.
    EXPECT_TRUE(DrainPeer().isEmpty());
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));

    dialogs.Clear();
    // 254 text bytes fit a frame but are refused for CRC generation, whose limit is 253, and
    // nothing is written to the display.
    SetInput(QString(254, u'x'), false);
    Click("BitBtn1");
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral(
                  "Too much data! A frame holds at most 253 bytes before its CRC16.")});
    EXPECT_TRUE(Display().toPlainText().isEmpty());
}

// A click on BitBtn1 writes the two CRC bytes of the current input into the display as hex. Empty
// hex input still yields FF FF, and no message is shown.
TEST_F(TerminalWindowTest, Crc16GenerateShowsLowThenHighByte) {
    struct CrcCase {
        QString input;
        bool hex;
        QString shown;
    };
    const CrcCase cases[] = {
        {QStringLiteral("123456789"), false, QStringLiteral("37 4B ")},
        {QStringLiteral("01 03 00 00 00 0A"), true, QStringLiteral("C5 CD ")},
        {QString(), true, QStringLiteral("FF FF ")},
    };
    for (const CrcCase& c : cases) {
        Display().clear();
        SetInput(c.input, c.hex);
        Click("BitBtn1");
        EXPECT_EQ(Display().toPlainText(), c.shown) << qPrintable(c.input);
    }
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());

    // The generated frame is what goes out next, CRC included.
    Open();
    // Auto-send is on, so this frame repeats until it is replaced.
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("01 03 00 00 00 0A"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(6), QByteArray("\x01\x03\x00\x00\x00\x0A", 6));
    // The CRC click during auto-send makes the frame being repeated gain its CRC.
    Click("BitBtn1");
    const QByteArray withCrc("\x01\x03\x00\x00\x00\x0A\xC5\xCD", 8);
    QByteArray stream;
    // Bytes are collected across reads, because the 8-byte frame may arrive split between reads or
    // after earlier 6-byte frames.
    ASSERT_TRUE(WaitFor([&] {
        stream += peer.ReceiveAvailable(0ms);
        return stream.contains(withCrc);
    }));
}

// The three ways an auto-send ends.
enum class StopBy { StopSending, Close, WindowClose };

// Parameterized over StopBy, so the same checks run for the Stop button, a port close and a window
// close.
class AutoSendStopTest : public TerminalWindowTest, public ::testing::WithParamInterface<StopBy> {};

TEST_P(AutoSendStopTest, SendsWholeFramesUntilStopped) {
    Open();
    auto* send = Child<QPushButton>("Button_Send");
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("11 22 33 44"), true);
    Click("Button_Send");
    // While auto-send runs, Send stays disabled and the auto-send timer is active.
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(TimerActive("AutoSendTimer"));

    // The test waits for 20 bytes, five whole 4-byte frames, before stopping.
    QByteArray received = Receive(5 * 4);
    ASSERT_GE(received.size(), 5 * 4);
    EXPECT_FALSE(send->isEnabled());

    switch (GetParam()) {
        case StopBy::StopSending:
            Click("Button_Stop");
            break;
        case StopBy::Close:
            Click("Button_OpenClose");
            break;
        case StopBy::WindowClose:
            form.close();
            break;
    }
    // Every stop path halts the timer at once.
    EXPECT_FALSE(TimerActive("AutoSendTimer"));
    // Bytes already on their way are collected before the frames are checked.
    received += DrainPeer();
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));

    // The total must be a multiple of 4; 23 bytes, for example, would mean a frame was torn.
    EXPECT_EQ(received.size() % 4, 0);
    EXPECT_EQ(received, QByteArray("\x11\x22\x33\x44").repeated(received.size() / 4));
    // Whichever way it stops, a frame dropped before it left is not counted.
    EXPECT_TRUE(WaitFor([&] { return Text("Label3").toLongLong() == received.size(); }))
        << Text("Label3").toStdString() << " counted, " << received.size() << " received";

    const QString countAfterStop = Text("Label3");
    // After 300 ms with nothing new at the peer and an unchanged count, the stop is known to be
    // final.
    QTest::qWait(300);
    EXPECT_TRUE(peer.ReceiveAvailable(0ms).isEmpty());
    EXPECT_EQ(Text("Label3"), countAfterStop);
}

// The generator turns each value into a test name. Its last return covers WindowClose, the one
// case that breaks out of the switch.
INSTANTIATE_TEST_SUITE_P(AllWays, AutoSendStopTest,
                         ::testing::Values(StopBy::StopSending, StopBy::Close, StopBy::WindowClose),
                         [](const ::testing::TestParamInfo<StopBy>& info) {
                             switch (info.param) {
                                 case StopBy::StopSending:
                                     return "StopSending";
                                 case StopBy::Close:
                                     return "Close";
                                 case StopBy::WindowClose:
                                     break;
                             }
                             return "WindowClose";
                         });

TEST_F(TerminalWindowTest, AutoSendSkipsTicksWhileAWriteIsPending) {
    // A slow line setting gives a pending write a long bound; the far end reads nothing for a
    // while, so writes back up and most 1 ms ticks fall due with a write still on its way.
    settings.BaudRate = 300;
    // At 300 baud a 255-byte frame takes far longer than the 1 ms period, so writes back up.
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("1"));
    const QString frame255 = QStringLiteral("A ").repeated(255);
    // 255 "A" tokens make a 255-byte frame of 0x0A bytes.
    SetInput(frame255, true);
    Click("Button_Send");
    // The loop samples the count twice, 100 ms apart. It ends once a write is pending and the
    // count has not moved, which shows that ticks are falling due while a write is outstanding.
    ASSERT_TRUE(WaitFor([&] {
        const QString before = Text("Label3");
        QTest::qWait(100);
        return port.WritePending() && Text("Label3") == before;
    }));
    EXPECT_NE(Text("Label3"), QStringLiteral("0"));

    Click("Button_Stop");
    // Send waits for the last write to finish.
    EXPECT_FALSE(Child<QPushButton>("Button_Send")->isEnabled());
    // Draining the peer lets the pending write finish, which enables Send again.
    const QByteArray received = DrainPeer();
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
    EXPECT_EQ(Text("Label3").toLongLong(), received.size());
    // Only whole 255-byte frames arrive, so no tick added bytes in the middle of a pending write.
    EXPECT_EQ(received, QByteArray(255, '\x0A').repeated(received.size() / 255));
    // Skipped ticks are not reported as errors.
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

// Refused input during auto-send must not replace the frame being repeated.
TEST_F(TerminalWindowTest, RefusedInputKeepsTheFrameAnAutoSendIsSending) {
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("5A A5"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(2), QByteArray("\x5A\xA5"));

    // "zz" is refused as invalid, and 300 text characters exceed the CRC limit, giving one message
    // each.
    SetInput(QStringLiteral("zz"), true);
    Click("BitBtn1");
    SetInput(QString(300, u'x'), false);
    Click("BitBtn1");
    EXPECT_EQ(dialogs.MessageTexts().size(), 2);
    // After both refusals only the original 2-byte frame keeps arriving.
    const QByteArray afterRefusal = Receive(20);
    Click("Button_Stop");
    const QByteArray received = afterRefusal + DrainPeer();
    ASSERT_GE(received.size(), 20);
    EXPECT_EQ(received, QByteArray("\x5A\xA5").repeated(received.size() / 2));
}

// Each typed value is checked at once. A value outside 1 to 9000 brings the range message, and
// text that is not a number brings the data message. In both cases the last valid value is put
// back, with OK and Cancel buttons on the message.
TEST_F(TerminalWindowTest, PeriodEditKeepsTheLastValidPeriod) {
    struct PeriodCase {
        QString typed;
        QString shownAfter;
        QString message;
        QString title;
    };
    // "$1F" is accepted as typed, but after "ab" the edit shows "31", not "$1F", so the edit
    // restores a stored number rather than the text that was typed.
    const PeriodCase cases[] = {
        {QStringLiteral("9000"), QStringLiteral("9000"), {}, {}},
        {QStringLiteral("9001"), QStringLiteral("9000"), QStringLiteral("Invalid data(1~9000)"),
         QStringLiteral("Rangle Err")},
        {QStringLiteral("1"), QStringLiteral("1"), {}, {}},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Invalid data(1~9000)"),
         QStringLiteral("Rangle Err")},
        {QString(), QStringLiteral("1"), QStringLiteral("Invalid data"),
         QStringLiteral("data err")},
        {QStringLiteral("$1F"), QStringLiteral("$1F"), {}, {}},
        {QStringLiteral("ab"), QStringLiteral("31"), QStringLiteral("Invalid data"),
         QStringLiteral("data err")},
    };
    auto* edit = Child<QLineEdit>("Edit1");
    for (const PeriodCase& c : cases) {
        dialogs.Clear();
        edit->setText(c.typed);
        EXPECT_EQ(edit->text(), c.shownAfter) << qPrintable(c.typed);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.Messages().empty()) << qPrintable(c.typed);
        } else {
            ASSERT_EQ(dialogs.Messages().size(), 1u) << qPrintable(c.typed);
            EXPECT_EQ(dialogs.Messages()[0].text, c.message);
            EXPECT_EQ(dialogs.Messages()[0].title, c.title);
            EXPECT_EQ(dialogs.Messages()[0].buttons, MessageButtons::OkCancel);
        }
    }

    // Keystroke by keystroke: deleting the last digit empties the edit and brings it back.
    edit->setText(QStringLiteral("45"));
    dialogs.Clear();
    edit->setFocus();
    edit->end(false);
    // The first backspace leaves "4", which is valid. The second empties the edit, which brings
    // the message and restores "4".
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Invalid data")});
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
}

// The input area keeps at most 750 characters.
TEST_F(TerminalWindowTest, InputAreaHoldsAtMost750Characters) {
    auto* input = Child<QPlainTextEdit>("Memo1");
    input->setPlainText(QString(800, u'1'));
    EXPECT_EQ(input->toPlainText().size(), 750);

    input->setPlainText(QString(749, u'1'));
    input->setFocus();
    input->moveCursor(QTextCursor::Start);
    // With 749 characters already there, only "a" fits and "b" and "c" are dropped.
    QTest::keyClicks(input, QStringLiteral("abc"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("a") + QString(749, u'1'));
}

TEST_F(TerminalAdditionsTest, HistoryRecallsWithUpDownAndTheDropDown) {
    Open();
    Type(QStringLiteral("01 02"), true);
    Click("Button_Send");
    EXPECT_EQ(Receive(2), QByteArray("\x01\x02"));
    ASSERT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));

    // A text frame with its CRC16 appended.
    SetChecked("CheckBoxAppendCrc", true);
    Type(QStringLiteral("AT\nZ"), false);
    Click("Button_Send");
    // The expected frame widens the line break to "\r\n" and then appends the CRC.
    const QByteArray textFrame = AppendCrc16("AT\r\nZ");
    EXPECT_EQ(Receive(textFrame.size()), textFrame);
    ASSERT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));

    // The same input again is moved to the front, not repeated.
    SetChecked("CheckBoxAppendCrc", false);
    Type(QStringLiteral("01 02"), true);
    Click("Button_Send");
    EXPECT_EQ(Receive(2), QByteArray("\x01\x02"));
    ASSERT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
    auto* box = Child<QComboBox>("SendHistoryBox");
    // There are two entries, newest first. The same input sent again moves to the front instead of
    // repeating, and "\n" is shown as a backslash and n.
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("HEX 01 02"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("TXT AT\\nZ  +CRC16"));

    const SendInput draft{QStringLiteral("FF"), SendFormat::Hex, false};
    Type(draft.text, true);
    const SendInput hex{QStringLiteral("01 02"), SendFormat::Hex, false};
    const SendInput text{QStringLiteral("AT\nZ"), SendFormat::Text, true};
    struct KeyStep {
        Qt::Key key;
        SendInput shown;
    };
    // The two-line text entry takes three Up presses: the first brings it in with the caret on its
    // last line, the second moves the caret to its first line, and only then would Up go further.
    const KeyStep steps[] = {
        {Qt::Key_Up, hex},    {Qt::Key_Up, text},  // the caret ends on its last line
        {Qt::Key_Up, text},                        // moves the caret to the first line
        {Qt::Key_Up, text},                        // the oldest stays
        {Qt::Key_Down, text},                      // back to the last line
        {Qt::Key_Down, hex},  {Qt::Key_Down, draft},
    };
    int index = 0;
    for (const KeyStep& step : steps) {
        PressInSendBox(step.key);
        EXPECT_EQ(Shown(), step.shown) << "step " << index++;
    }

    // The drop-down shows the same entries; picking one fills the send box, format and CRC
    // choice included, and sends nothing.
    Choose("SendHistoryBox", 1);
    EXPECT_EQ(Shown(), text);
    EXPECT_EQ(Child<QWidget>("Memo1"), form.focusWidget());
    EXPECT_TRUE(DrainPeer().isEmpty());
    Click("Button_Send");
    EXPECT_EQ(Receive(textFrame.size()), textFrame);
    EXPECT_EQ(box->itemText(0), QStringLiteral("TXT AT\\nZ  +CRC16"));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(TerminalAdditionsTest, EachLineEndingForTextFrames) {
    Open();
    const std::pair<int, QByteArray> endings[] = {
        {0, "AT\r\nX"}, {1, "AT\nX"}, {2, "AT\rX"}, {3, "ATX"}};
    // Drop-down indexes 0 to 3 give "\r\n", "\n", "\r" and no line ending. The hex frame "0D" is
    // sent as the single byte 0D whichever ending is chosen.
    for (const auto& [index, bytes] : endings) {
        Choose("LineEndingBox", index);
        Type(QStringLiteral("AT\nX"), false);
        Click("Button_Send");
        EXPECT_EQ(Receive(bytes.size()), bytes) << index;
        EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
        // Hexadecimal frames are not touched by it.
        Type(QStringLiteral("0D"), true);
        Click("Button_Send");
        EXPECT_EQ(Receive(1), QByteArray("\r")) << index;
        EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
    }
}

// ---- A far end that stops reading ----

enum class StallEnd { FarEndReadsAgain, Close };

// Parameterized over StallEnd: the far end reads again, or the port is closed after the stall.
class StalledLineTest : public TerminalAdditionsTest,
                        public ::testing::WithParamInterface<StallEnd> {};

// The far end stops reading for longer than a write may take (firmware that stops reading, a
// bridge that stalls): Auto Send and a periodic macro, both every 5 ms, fill the line until it
// takes nothing more. Periodic sending then stops with a message, the terminal stays open, and the
// sent count and the log hold exactly the bytes the far end gets, in whole frames (but for the one
// a Close cut short).
TEST_P(StalledLineTest, CountAndLogHoldWhatTheFarEndGotInWholeFrames) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("sent.bin"));
    // With the log format at index 1, the file is compared byte for byte with what the peer
    // received.
    Choose("LogFormatBox", 1);
    dialogs.QueueFileAnswer(logPath);
    Click("Button_Log");
    ASSERT_EQ(Text("Button_Log"), QStringLiteral("Stop Log"));
    const QByteArray autoFrame(250, '\x11');
    const QByteArray macroFrame(100, '\x22');
    // A second sender repeats 100-byte frames every 5 ms, so two frames of different lengths share
    // the stalled line.
    DefineMacro(1, {QStringLiteral("Poll"), QStringLiteral("22 ").repeated(100), true, false, 5});
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("5"));
    SetInput(QStringLiteral("11 ").repeated(250), true);
    Click("Button_Send");
    QTest::mouseClick(Macro(1), Qt::LeftButton);

    // Nothing is read from the line meanwhile.
    ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }, 30000));
    // One message covers both periodic senders.
    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    const QRegularExpression stalled(
        QStringLiteral("^The line took no data for (\\d+) s: periodic sending stopped, (\\d+) "
                       "bytes of the last frame were not sent$"));
    const QRegularExpressionMatch match = stalled.match(dialogs.MessageTexts().front());
    ASSERT_TRUE(match.hasMatch()) << dialogs.MessageTexts().front().toStdString();
    // The stall lasted at least 1 s, and between 1 and 250 bytes, the longer frame's size, were
    // left unsent.
    EXPECT_GE(match.captured(1).toInt(), 1);
    const int unsent = match.captured(2).toInt();
    EXPECT_GT(unsent, 0);
    EXPECT_LE(unsent, autoFrame.size());
    EXPECT_FALSE(TimerActive("AutoSendTimer"));
    EXPECT_FALSE(MacroRunning(1));
    // The port stays open after a stall, and the status label does not change.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Openned!"));

    if (GetParam() == StallEnd::Close) {
        Click("Button_OpenClose");
        EXPECT_FALSE(port.IsOpen());
    }
    const QByteArray received = DrainPeer();
    // The count is waited on until it equals the bytes received, so nothing dropped is counted.
    ASSERT_TRUE(WaitFor([&] { return Text("Label3").toLongLong() == received.size(); }))
        << Text("Label3").toStdString() << " counted, " << received.size() << " received";
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));

    // The received bytes are split into whole frames greedily. The two frames consist of different
    // byte values, so at most one can match at each offset, and the loop stops at the first offset
    // that matches neither. For example, 250 + 100 bytes followed by 37 bytes of 0x11 leave i at
    // 350.
    qsizetype i = 0;
    while (i < received.size()) {
        if (received.mid(i, autoFrame.size()) == autoFrame) {
            i += autoFrame.size();
        } else if (received.mid(i, macroFrame.size()) == macroFrame) {
            i += macroFrame.size();
        } else {
            break;
        }
    }
    if (GetParam() == StallEnd::Close) {
        // The frame the line stalled in ends where the close cut it.
        const QByteArray rest = received.mid(i);
        // After a Close, the rest is the stalled frame minus its unsent bytes; with 213 unsent,
        // that is 37 bytes of 0x11.
        EXPECT_TRUE(rest == autoFrame.left(autoFrame.size() - unsent) ||
                    rest == macroFrame.left(macroFrame.size() - unsent))
            << rest.size() << " bytes after the last whole frame";
    } else {
        // Without a close, the stalled frame is finished once the far end reads again, so every
        // frame is whole.
        EXPECT_EQ(i, received.size()) << "torn frame at " << i;
    }

    Click("Button_Log");
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log holds exactly the bytes the peer received.
    EXPECT_EQ(log.readAll(), received);
    // Closing the port after a stall adds no second message.
    EXPECT_EQ(dialogs.MessageTexts().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothWaysOut, StalledLineTest,
                         ::testing::Values(StallEnd::FarEndReadsAgain, StallEnd::Close),
                         [](const ::testing::TestParamInfo<StallEnd>& info) {
                             return info.param == StallEnd::Close ? "Close" : "FarEndReadsAgain";
                         });

// With the port closed, Send counts nothing and explains why in the status bar, and the button
// stays enabled.
TEST_F(TerminalAdditionsTest, SendingWithThePortClosedCountsNothingAndSaysSo) {
    SetInput(QStringLiteral("01 02"), true);
    Click("Button_Send");
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));
    EXPECT_EQ(form.statusBar()->currentMessage(),
              QStringLiteral("The port is not open: nothing was sent."));
    EXPECT_TRUE(Child<QPushButton>("Button_Send")->isEnabled());
}

}  // namespace
}  // namespace tracelet
