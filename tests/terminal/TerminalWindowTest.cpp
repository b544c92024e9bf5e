#include "terminal/TSComAssistantForm.h"

#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "serial/PortSettings.h"
#include "serial/SerialPort.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable failure output for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tracelet {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds; false after a generous timeout.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

QString Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << QStringLiteral("line %1").arg(i);
    }
    return lines.join(QLatin1Char('\n'));
}

class TerminalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer.IsValid());
        settings.DevicePath = peer.SlavePath();
        settings.BaudRate = 115200;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    template <typename T>
    T* Child(const char* name) {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Text(const char* name) {
        if (auto* button = form.findChild<QPushButton*>(QString::fromLatin1(name))) {
            return button->text();
        }
        return Child<QLabel>(name)->text();
    }
    void Click(const char* name) { QTest::mouseClick(Child<QWidget>(name), Qt::LeftButton); }
    void Open() {
        Click("Button_OpenClose");
        ASSERT_TRUE(port.IsOpen());
    }
    QPlainTextEdit& Display() { return *Child<QPlainTextEdit>("Memo2"); }
    void SetInput(const QString& text, bool hex) {
        Child<QPlainTextEdit>("Memo1")->setPlainText(text);
        Child<QCheckBox>("CheckBox2")->setChecked(hex);
    }
    bool TimerActive(const char* name) { return Child<QTimer>(name)->isActive(); }
    // What the program wrote, once count bytes arrived or after a generous timeout. The event
    // loop runs meanwhile, as the port hands its output to the device from there.
    QByteArray Receive(qsizetype count, int timeoutMs = 5000) {
        QByteArray received;
        WaitFor(
            [&] {
                received += peer.ReceiveAvailable(0ms);
                return received.size() >= count;
            },
            timeoutMs);
        return received;
    }
    // Reads what the program wrote until the line is quiet and no write of ours is pending,
    // running the event loop so that pending writes can finish.
    QByteArray DrainPeer() {
        QByteArray received;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 300 || port.WritePending()) {
            const QByteArray more = peer.ReceiveAvailable(0ms);
            if (!more.isEmpty()) {
                received += more;
                quiet.restart();
            }
            QTest::qWait(10);
        }
        return received;
    }

    testing::PseudoTerminal peer;
    PortSettings settings;
    RecordingDialogs dialogs;
    SerialPort port{settings, dialogs};
    TSComAssistantForm form{port, dialogs};
};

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
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
}

TEST_F(TerminalWindowTest, OpenAndCloseSetCaptionsAndPortState) {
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
    peer.Send(QByteArray("abc"));
    QTest::qWait(500);
    EXPECT_EQ(Text("Label1"), QStringLiteral("0"));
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
    EXPECT_EQ(Text("Label2"), QStringLiteral("Closed"));
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
}

TEST_F(TerminalWindowTest, ShowsReceivedBytesInHexAtTheEndWhateverTheCaret) {
    Open();
    peer.Send(QByteArray("\x00\x0A\xFF", 3));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("3"); }));
    EXPECT_EQ(Display().toPlainText(), QStringLiteral("00 0A FF "));

    QTextCursor start = Display().textCursor();
    start.movePosition(QTextCursor::Start);
    Display().setTextCursor(start);
    peer.Send(QByteArray("A"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("4"); }));
    EXPECT_EQ(Display().toPlainText(), QStringLiteral("00 0A FF 41 "));

    // The count restarts from zero after a click on it.
    Click("Label1");
    EXPECT_EQ(Text("Label1"), QStringLiteral("0"));
    peer.Send(QByteArray("BC"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("2"); }));
}

TEST_F(TerminalWindowTest, ShowsReceivedTextUpToTheFirstZeroAndCountsEveryByte) {
    Open();
    Child<QCheckBox>("CheckBox3")->setChecked(false);
    peer.Send(QByteArray("AB\0CD", 5));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("5"); }));
    EXPECT_EQ(Display().toPlainText(), QStringLiteral("AB"));

    peer.Send(QByteArray("x\r\ny\xE9"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("10"); }));
    EXPECT_EQ(Display().toPlainText(), QStringLiteral("ABx\ny\u00e9"));
}

TEST_F(TerminalWindowTest, ClearsTheDisplayWhenItHoldsMoreThan101Lines) {
    Open();
    // 101 lines stay; the received text continues the last one.
    Display().setPlainText(Lines(101));
    peer.Send(QByteArray("\x41", 1));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("1"); }));
    EXPECT_TRUE(Display().toPlainText().endsWith(QStringLiteral("line 10141 ")));

    // One more line, and the next tick empties it even with nothing received.
    Display().appendPlainText(QStringLiteral("line 102"));
    ASSERT_TRUE(WaitFor([&] { return Display().toPlainText().isEmpty(); }));

    // A line too long for the width counts once per displayed piece.
    Display().setPlainText(Lines(100) + QStringLiteral("\n") + QStringLiteral("0A ").repeated(200));
    ASSERT_TRUE(WaitFor([&] { return Display().toPlainText().isEmpty(); }));

    // A text ending in a line break leaves an empty last line, which does not count.
    Display().setPlainText(Lines(101) + QStringLiteral("\n"));
    peer.Send(QByteArray("\x42", 1));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("2"); }));
    EXPECT_EQ(Display().toPlainText(), Lines(101) + QStringLiteral("\n42 "));
}

TEST_F(TerminalWindowTest, ReceiveToggleCycleItsThreeCaptions) {
    Click("Button_StopReceive");
    EXPECT_EQ(Text("Button_StopReceive"), QStringLiteral("Receive Enable"));
    EXPECT_FALSE(TimerActive("ReceiveTimer"));

    // Open leaves receiving off when the user switched it off.
    Open();
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
    EXPECT_EQ(Text("Button_StopReceive"), QStringLiteral("Receive Enable"));

    Click("Button_StopReceive");
    EXPECT_EQ(Text("Button_StopReceive"), QStringLiteral("Stop receiving"));
    EXPECT_TRUE(TimerActive("ReceiveTimer"));
}

TEST_F(TerminalWindowTest, SingleSendPutsExactlyTheFrameOnTheLineAndCountsIt) {
    Open();
    auto* send = Child<QPushButton>("Button_Send");
    SetInput(QStringLiteral(" 1 a  FF\t"), true);
    Click("Button_Send");
    EXPECT_EQ(Receive(3), QByteArray("\x01\x0A\xFF"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("3"));
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));

    SetInput(QStringLiteral("AB\nC"), false);
    Click("Button_Send");
    EXPECT_EQ(Receive(5), QByteArray("AB\r\nC"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("8"));
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));

    // An empty frame writes nothing and counts nothing.
    SetInput(QString(), true);
    Click("Button_Send");
    EXPECT_TRUE(DrainPeer().isEmpty());
    EXPECT_EQ(Text("Label3"), QStringLiteral("8"));

    Click("Label3");
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));
    SetInput(QStringLiteral("55"), true);
    Click("Button_Send");
    EXPECT_EQ(Receive(1), QByteArray("\x55"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("1"));
}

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
    EXPECT_TRUE(DrainPeer().isEmpty());
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));

    dialogs.Clear();
    SetInput(QString(254, u'x'), false);
    Click("BitBtn1");
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral(
                  "Too much data! A frame holds at most 253 bytes before its CRC16.")});
    EXPECT_TRUE(Display().toPlainText().isEmpty());
}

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
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("01 03 00 00 00 0A"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(6), QByteArray("\x01\x03\x00\x00\x00\x0A", 6));
    Click("BitBtn1");
    const QByteArray withCrc("\x01\x03\x00\x00\x00\x0A\xC5\xCD", 8);
    QByteArray stream;
    ASSERT_TRUE(WaitFor([&] {
        stream += peer.ReceiveAvailable(0ms);
        return stream.contains(withCrc);
    }));
}

// The three ways an auto-send ends.
enum class StopBy { StopSending, Close, WindowClose };

class AutoSendStopTest : public TerminalWindowTest, public ::testing::WithParamInterface<StopBy> {};

TEST_P(AutoSendStopTest, SendsWholeFramesUntilStopped) {
    Open();
    auto* send = Child<QPushButton>("Button_Send");
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("11 22 33 44"), true);
    Click("Button_Send");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_TRUE(TimerActive("AutoSendTimer"));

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
    EXPECT_FALSE(TimerActive("AutoSendTimer"));
    received += DrainPeer();
    ASSERT_TRUE(WaitFor([&] { return send->isEnabled(); }));

    EXPECT_EQ(received.size() % 4, 0);
    EXPECT_EQ(received, QByteArray("\x11\x22\x33\x44").repeated(received.size() / 4));
    const qint64 counted = Text("Label3").toLongLong();
    if (GetParam() == StopBy::StopSending) {
        EXPECT_EQ(counted, received.size());
    } else {
        // Closing may drop a frame that was handed over but not yet on the line.
        EXPECT_GE(counted, received.size());
    }

    const QString countAfterStop = Text("Label3");
    QTest::qWait(300);
    EXPECT_TRUE(peer.ReceiveAvailable(0ms).isEmpty());
    EXPECT_EQ(Text("Label3"), countAfterStop);
}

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
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("1"));
    const QString frame255 = QStringLiteral("A ").repeated(255);
    SetInput(frame255, true);
    Click("Button_Send");
    ASSERT_TRUE(WaitFor([&] {
        const QString before = Text("Label3");
        QTest::qWait(100);
        return port.WritePending() && Text("Label3") == before;
    }));
    EXPECT_NE(Text("Label3"), QStringLiteral("0"));

    Click("Button_Stop");
    // Send waits for the last write to finish.
    EXPECT_FALSE(Child<QPushButton>("Button_Send")->isEnabled());
    const QByteArray received = DrainPeer();
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
    EXPECT_EQ(Text("Label3").toLongLong(), received.size());
    EXPECT_EQ(received, QByteArray(255, '\x0A').repeated(received.size() / 255));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(TerminalWindowTest, RefusedInputKeepsTheFrameAnAutoSendIsSending) {
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("5A A5"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(2), QByteArray("\x5A\xA5"));

    SetInput(QStringLiteral("zz"), true);
    Click("BitBtn1");
    SetInput(QString(300, u'x'), false);
    Click("BitBtn1");
    EXPECT_EQ(dialogs.MessageTexts().size(), 2);
    const QByteArray afterRefusal = Receive(20);
    Click("Button_Stop");
    const QByteArray received = afterRefusal + DrainPeer();
    ASSERT_GE(received.size(), 20);
    EXPECT_EQ(received, QByteArray("\x5A\xA5").repeated(received.size() / 2));
}

TEST_F(TerminalWindowTest, PeriodEditKeepsTheLastValidPeriod) {
    struct PeriodCase {
        QString typed;
        QString shownAfter;
        QString message;
        QString title;
    };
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
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Invalid data")});
    EXPECT_EQ(edit->text(), QStringLiteral("4"));
}

TEST_F(TerminalWindowTest, DeviceLossClosesAsCloseDoesAndTellsTheUser) {
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    SetInput(QStringLiteral("01"), true);
    Click("Button_Send");
    peer.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }));
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Read %1 Err!").arg(peer.SlavePath())});
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Closed!"));
    EXPECT_FALSE(TimerActive("AutoSendTimer"));
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));
}

TEST_F(TerminalWindowTest, ClosingTheWindowClosesThePortAndKeepsTexts) {
    Open();
    peer.Send(QByteArray("\x12\x34"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("2"); }));
    SetInput(QStringLiteral("AA"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(1), QByteArray("\xAA"));
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("250"));
    Click("Button_StopReceive");
    Click("Button_StopReceive");

    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(TimerActive("ReceiveTimer"));
    EXPECT_FALSE(TimerActive("AutoSendTimer"));

    form.show();
    EXPECT_EQ(Text("Button_OpenClose"), QStringLiteral("Open"));
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Closed!"));
    EXPECT_TRUE(Child<QPushButton>("Button_Send")->isEnabled());
    EXPECT_EQ(Text("Label1"), QStringLiteral("2"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("1"));
    EXPECT_EQ(Display().toPlainText(), QStringLiteral("12 34 "));
    EXPECT_EQ(Child<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("AA"));
    EXPECT_EQ(Child<QLineEdit>("Edit1")->text(), QStringLiteral("250"));
    EXPECT_EQ(Text("Button_StopReceive"), QStringLiteral("Stop receiving"));
}

// The terminal opens ready to type a frame: the keyboard focus is in the send box, wherever it was
// left the last time.
TEST_F(TerminalWindowTest, ShowModalFocusesTheSendBoxAndReturnsWhenTheWindowCloses) {
    QTest::mouseClick(Child<QPlainTextEdit>("Memo2")->viewport(), Qt::LeftButton);
    form.hide();
    QWidget* focusWhileOpen = nullptr;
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

    Child<QAction>("DAzoSetup")->trigger();
    QTest::mouseClick(status, Qt::LeftButton);
    EXPECT_EQ(requests.count(), 2);
}

TEST_F(TerminalWindowTest, InputAreaHoldsAtMost750Characters) {
    auto* input = Child<QPlainTextEdit>("Memo1");
    input->setPlainText(QString(800, u'1'));
    EXPECT_EQ(input->toPlainText().size(), 750);

    input->setPlainText(QString(749, u'1'));
    input->setFocus();
    input->moveCursor(QTextCursor::Start);
    QTest::keyClicks(input, QStringLiteral("abc"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("a") + QString(749, u'1'));
}

}  // namespace
}  // namespace tracelet
