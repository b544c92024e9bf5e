#include "terminal/TSComAssistantForm.h"

#include "FileSizeLimit.h"
#include "PipeOpenWatch.h"
#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "files/MeasureSettingsFile.h"
#include "serial/PortSettings.h"
#include "serial/SerialPort.h"
#include "terminal/MacroDialog.h"
#include "terminal/SendFrame.h"
#include "terminal/SendHistory.h"
#include "terminal/TerminalLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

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
    // Whichever way it stops, a frame dropped before it left is not counted.
    EXPECT_TRUE(WaitFor([&] { return Text("Label3").toLongLong() == received.size(); }))
        << Text("Label3").toStdString() << " counted, " << received.size() << " received";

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

// Tab walks the controls in the order they have always had, whichever part of the window owns
// them.
TEST_F(TerminalWindowTest, TabWalksTheControlsInTheirOrder) {
    QStringList order;
    QWidget* widget = &Display();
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

// ---- The additions beyond the plain terminal, driven as a user drives them ----

struct MacroSetup {
    QString name;
    QString content;
    bool hex = true;
    bool crc = false;
    int periodMs = 0;
};

class TerminalAdditionsTest : public TerminalWindowTest {
  protected:
    void SetChecked(const char* name, bool checked) {
        auto* box = Child<QCheckBox>(name);
        if (box->isChecked() != checked) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), checked) << name;
    }
    // Picks an entry of a drop-down with the keyboard, as a user tabbing through does.
    void Choose(const char* name, int index) {
        auto* box = Child<QComboBox>(name);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        ASSERT_EQ(box->currentIndex(), index) << name;
    }
    // Types into the send box after a click into it; a line break is the Return key.
    void Type(const QString& text, bool hex) {
        SetChecked("CheckBox2", hex);
        auto* input = Child<QPlainTextEdit>("Memo1");
        QTest::mouseClick(input->viewport(), Qt::LeftButton);
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Delete);
        TypeLines(input, text);
        ASSERT_EQ(input->toPlainText(), text);
    }
    // A line break is typed as the Return key.
    static void TypeLines(QWidget* widget, const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(widget, Qt::Key_Return);
            }
            QTest::keyClicks(widget, lines[i]);
        }
    }
    void PressInSendBox(Qt::Key key) {
        auto* input = Child<QPlainTextEdit>("Memo1");
        input->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(input, key);
    }
    SendInput Shown() {
        return {Child<QPlainTextEdit>("Memo1")->toPlainText(),
                Child<QCheckBox>("CheckBox2")->isChecked() ? SendFormat::Hex : SendFormat::Text,
                Child<QCheckBox>("CheckBoxAppendCrc")->isChecked()};
    }
    QPushButton* Macro(int number) {
        return Child<QPushButton>(QStringLiteral("MacroButton%1").arg(number).toLatin1());
    }
    bool MacroRunning(int number) {
        return Child<QTimer>(QStringLiteral("MacroTimer%1").arg(number).toLatin1())->isActive();
    }
    // Runs `fill` on the macro dialog once it shows; the caller then opens it.
    void WhenMacroDialogShows(std::function<void(MacroDialog&)> fill) {
        auto* poll = new QTimer(&form);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, fill] {
            if (auto* dialog = qobject_cast<MacroDialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                fill(*dialog);
            }
        });
        poll->start();
    }
    static void FillMacroDialog(MacroDialog& dialog, const MacroSetup& setup) {
        auto* name = dialog.findChild<QLineEdit*>("MacroName");
        QTest::mouseClick(name, Qt::LeftButton);
        name->selectAll();
        QTest::keyClicks(name, setup.name);
        auto* content = dialog.findChild<QPlainTextEdit*>("MacroContent");
        QTest::mouseClick(content->viewport(), Qt::LeftButton);
        QTest::keyClick(content, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(content, Qt::Key_Delete);
        TypeLines(content, setup.content);
        const auto tick = [&dialog](const char* box, bool checked) {
            auto* check = dialog.findChild<QCheckBox*>(box);
            if (check->isChecked() != checked) {
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
            }
        };
        tick("MacroHex", setup.hex);
        tick("MacroCrc", setup.crc);
        tick("MacroPeriodic", setup.periodMs > 0);
        if (setup.periodMs > 0) {
            auto* period = dialog.findChild<QSpinBox*>("MacroPeriod");
            period->setFocus(Qt::TabFocusReason);
            period->selectAll();
            QTest::keyClicks(period, QString::number(setup.periodMs));
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("MacroOk"), Qt::LeftButton);
    }
    // Sets up a macro the way a user does the first time: a click on its empty button.
    void DefineMacro(int number, const MacroSetup& setup) {
        ASSERT_EQ(Macro(number)->text(), QStringLiteral("M%1").arg(number));
        WhenMacroDialogShows([setup](MacroDialog& dialog) { FillMacroDialog(dialog, setup); });
        QTest::mouseClick(Macro(number), Qt::LeftButton);
        ASSERT_EQ(Macro(number)->text(), setup.name);
    }
    // QTest's mouse events go straight to the widget, so the context menu event that the window
    // system makes of a right click is delivered here as it would be, between press and release.
    static void RightClick(QWidget* widget) {
        const QPoint centre = widget->rect().center();
        QTest::mousePress(widget, Qt::RightButton, {}, centre);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, centre, widget->mapToGlobal(centre));
        QCoreApplication::sendEvent(widget, &menu);
        QTest::mouseRelease(widget, Qt::RightButton, {}, centre);
    }
    // What the program wrote, each piece with the time it arrived, until `ms` passed.
    std::vector<std::pair<qint64, QByteArray>> ReceiveTimed(int ms) {
        std::vector<std::pair<qint64, QByteArray>> pieces;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QByteArray more = peer.ReceiveAvailable(0ms);
            if (!more.isEmpty()) {
                pieces.emplace_back(clock.elapsed(), std::move(more));
            }
            QTest::qWait(2);
        }
        return pieces;
    }
};

TEST_F(TerminalAdditionsTest, NewOptionsStartInThePlainState) {
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxHexDump")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxTimestamps")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBoxAppendCrc")->isChecked());
    EXPECT_EQ(Child<QComboBox>("LineEndingBox")->currentText(), QStringLiteral("CR LF"));
    EXPECT_EQ(Child<QComboBox>("SendHistoryBox")->count(), 0);
    EXPECT_FALSE(Child<QComboBox>("SendHistoryBox")->isEnabled());
    EXPECT_EQ(Text("Button_Log"), QStringLiteral("Log..."));
    EXPECT_FALSE(Child<QLabel>("LogStatus")->isVisible());
    for (int number = 1; number <= 8; ++number) {
        EXPECT_EQ(Macro(number)->text(), QStringLiteral("M%1").arg(number));
        EXPECT_FALSE(Macro(number)->isCheckable());
    }
    // Everything fits at the smallest size, and the display keeps most of the height.
    form.resize(form.minimumSize());
    QTest::qWait(50);
    EXPECT_GE(Display().height(), 150);
    for (int number = 1; number <= 8; ++number) {
        EXPECT_GE(Macro(number)->width(), Macro(number)->minimumWidth());
    }
    EXPECT_GE(Child<QPushButton>("Button_Log")->geometry().right(), 0);
    EXPECT_LE(Child<QComboBox>("LogFormatBox")->geometry().right(), form.centralWidget()->width());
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

TEST_F(TerminalAdditionsTest, TwoPeriodicMacrosRunAtOnceEachAtItsOwnPeriod) {
    DefineMacro(1, {QStringLiteral("Fast"), QStringLiteral("A1 A1 A1"), true, false, 100});
    DefineMacro(2, {QStringLiteral("Slow"), QStringLiteral("B2 B2"), true, false, 250});
    EXPECT_TRUE(Macro(1)->isCheckable());
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    EXPECT_TRUE(Macro(1)->isChecked());
    EXPECT_TRUE(MacroRunning(1));
    EXPECT_TRUE(MacroRunning(2));
    // The auto-send's Send button is the auto-send's alone.
    EXPECT_TRUE(Child<QPushButton>("Button_Send")->isEnabled() || port.WritePending());

    const auto pieces = ReceiveTimed(1300);
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_FALSE(Macro(2)->isChecked());

    // Every piece is whole frames; each frame's arrival time, per macro.
    std::vector<qint64> fast;
    std::vector<qint64> slow;
    QByteArray all;
    for (const auto& [at, bytes] : pieces) {
        all += bytes;
        for (qsizetype i = 0; i < bytes.size();) {
            if (bytes.mid(i, 3) == QByteArray("\xA1\xA1\xA1")) {
                fast.push_back(at);
                i += 3;
            } else if (bytes.mid(i, 2) == QByteArray("\xB2\xB2")) {
                slow.push_back(at);
                i += 2;
            } else {
                FAIL() << "torn or unknown frame: " << bytes.toHex(' ').toStdString();
            }
        }
    }
    all += DrainPeer();
    EXPECT_EQ(Text("Label3").toLongLong(), all.size());
    // The first frame of each goes at its click, then one per period.
    ASSERT_GE(fast.size(), 10u);
    ASSERT_LE(fast.size(), 15u);
    ASSERT_GE(slow.size(), 4u);
    ASSERT_LE(slow.size(), 7u);
    const auto meanSpacing = [](const std::vector<qint64>& times) {
        return static_cast<double>(times.back() - times.front()) /
               static_cast<double>(times.size() - 1);
    };
    EXPECT_NEAR(meanSpacing(fast), 100.0, 15.0);
    EXPECT_NEAR(meanSpacing(slow), 250.0, 30.0);
    for (std::size_t i = 1; i < fast.size(); ++i) {
        EXPECT_GE(fast[i] - fast[i - 1], 50) << "frame " << i;
    }
}

// With the line stalled, every tick of both macros falls due while a write is still pending:
// nothing is queued behind it and a skipped tick counts nothing.
TEST_F(TerminalAdditionsTest, PeriodicMacrosNeverQueueWritesOnAStalledLine) {
    settings.BaudRate = 300;
    const QString first = QStringLiteral("11 ").repeated(100);
    const QString second = QStringLiteral("22 ").repeated(60);
    DefineMacro(1, {QStringLiteral("First"), first, true, false, 1});
    DefineMacro(2, {QStringLiteral("Second"), second, true, false, 3});
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] {
        const QString before = Text("Label3");
        QTest::qWait(100);
        return port.WritePending() && Text("Label3") == before;
    }));
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    const QByteArray received = DrainPeer();
    EXPECT_EQ(Text("Label3").toLongLong(), received.size());
    for (qsizetype i = 0; i < received.size();) {
        if (received.mid(i, 100) == QByteArray(100, '\x11')) {
            i += 100;
        } else if (received.mid(i, 60) == QByteArray(60, '\x22')) {
            i += 60;
        } else {
            FAIL() << "torn frame at " << i;
        }
    }
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(TerminalAdditionsTest, PeriodicMacrosStopOnCloseAndOnDeviceLoss) {
    DefineMacro(1, {QStringLiteral("Poll"), QStringLiteral("05"), true, true, 20});
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    EXPECT_EQ(Receive(3), AppendCrc16("\x05"));
    Click("Button_OpenClose");
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_FALSE(Macro(1)->isChecked());

    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    ASSERT_TRUE(MacroRunning(1));
    peer.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }));
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_FALSE(Macro(1)->isChecked());
}

TEST_F(TerminalAdditionsTest, BadMacroIsRefusedWithAMessageAndChangesNothing) {
    DefineMacro(1, {QStringLiteral("Ping"), QStringLiteral("01"), true, false, 0});

    struct BadCase {
        int number;
        QString content;
        QString message;
    };
    const BadCase cases[] = {
        {1, QStringLiteral("zz"),
         QStringLiteral("Hexadecimal frames hold only the digits 0-9, A-F and spaces.")},
        {2, QString(), QStringLiteral("The macro has nothing to send.")},
    };
    for (const BadCase& c : cases) {
        dialogs.Clear();
        bool stayedOpen = false;
        WhenMacroDialogShows([&](MacroDialog& dialog) {
            FillMacroDialog(dialog, {QStringLiteral("Bad"), c.content, true, false, 0});
            stayedOpen = dialog.isVisible();
            QTest::mouseClick(dialog.findChild<QPushButton*>("MacroCancel"), Qt::LeftButton);
        });
        // A right click edits a macro, set up or not.
        RightClick(Macro(c.number));
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(stayedOpen) << c.number;
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{c.message});
    }
    EXPECT_EQ(Macro(1)->text(), QStringLiteral("Ping"));
    EXPECT_EQ(Macro(2)->text(), QStringLiteral("M2"));
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    EXPECT_EQ(Receive(1), QByteArray("\x01"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("1"));
}

TEST_F(TerminalAdditionsTest, DumpViewAndTimestampsShowKnownBytes) {
    Open();
    SetChecked("CheckBoxHexDump", true);
    peer.Send(QByteArray("Hello\r\n\0\x01\x02\x03\x04\x05\x06\x07\x08~\x7F\xFF\x20", 20));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("20"); }));
    peer.Send(QByteArray("OK"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("22"); }));
    EXPECT_EQ(Display().toPlainText(),
              QStringLiteral("0000  48 65 6C 6C 6F 0D 0A 00  01 02 03 04 05 06 07 08  "
                             "|Hello...........|\n"
                             "0010  7E 7F FF 20                                       |~.. |\n"
                             "0000  4F 4B                                             |OK|\n"));

    // Time stamps in the text display: each block on a line of its own.
    Display().clear();
    SetChecked("CheckBoxHexDump", false);
    SetChecked("CheckBox3", false);
    SetChecked("CheckBoxTimestamps", true);
    peer.Send(QByteArray("OK\r\n"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("26"); }));
    peer.Send(QByteArray("ERR"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("29"); }));
    peer.Send(QByteArray("1"));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("30"); }));
    const QRegularExpression stamped(
        QStringLiteral("^\\[(\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\] OK\\n"
                       "\\[(\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\] ERR\\n"
                       "\\[(\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\] 1$"));
    const QRegularExpressionMatch match = stamped.match(Display().toPlainText());
    ASSERT_TRUE(match.hasMatch()) << Display().toPlainText().toStdString();
    // Host times in order, a tick apart at least.
    const QTime ok = QTime::fromString(match.captured(1), QStringLiteral("HH:mm:ss.zzz"));
    const QTime err = QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss.zzz"));
    EXPECT_GE(ok.msecsTo(err), 100);
}

enum class LogCase { HexDump, Raw };

class TerminalLogTest : public TerminalAdditionsTest,
                        public ::testing::WithParamInterface<LogCase> {};

TEST_P(TerminalLogTest, LogHoldsAKnownExchangeAndTheStatusBarShowsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exchange.log"));
    Choose("LogFormatBox", GetParam() == LogCase::Raw ? 1 : 0);
    dialogs.QueueFileAnswer(path);
    Click("Button_Log");
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    EXPECT_TRUE(dialogs.FileRequests()[0].save);
    EXPECT_EQ(Text("Button_Log"), QStringLiteral("Stop Log"));
    EXPECT_FALSE(Child<QComboBox>("LogFormatBox")->isEnabled());
    auto* status = Child<QLabel>("LogStatus");
    EXPECT_TRUE(status->isVisible());
    // Whole once the status bar has made room for it.
    EXPECT_TRUE(WaitFor([&] { return status->text().contains(path); }))
        << status->text().toStdString();

    Open();
    Type(QStringLiteral("01 03 00 00 00 0A"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(6), QByteArray("\x01\x03\x00\x00\x00\x0A", 6));
    peer.Send(QByteArray("\x01\x03\x02\x00\x2A", 5));
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("5"); }));

    const QByteArray raw = QByteArray("\x01\x03\x00\x00\x00\x0A\x01\x03\x02\x00\x2A", 11);
    const QString time = QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d{3}");
    const QRegularExpression dump(
        QStringLiteral("^DAzo Assistant log started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\n") +
        time +
        QStringLiteral(
            " TX 6 bytes\\n"
            "0000  01 03 00 00 00 0A                                 \\|\\.\\.\\.\\.\\.\\.\\|\\n") +
        time +
        QStringLiteral(
            " RX 5 bytes\\n"
            "0000  01 03 02 00 2A                                    \\|\\.\\.\\.\\.\\*\\|\\n$"));
    // The file grows while the log runs, and the status bar follows its size.
    QByteArray written;
    ASSERT_TRUE(WaitFor([&] {
        QFile file(path);
        written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return GetParam() == LogCase::Raw ? written == raw
                                          : dump.match(QString::fromLatin1(written)).hasMatch();
    })) << written.toStdString();
    EXPECT_TRUE(WaitFor([&] {
        return status->text().endsWith(QLocale::system().formattedDataSize(written.size()));
    })) << status->text().toStdString();

    Click("Button_Log");
    EXPECT_EQ(Text("Button_Log"), QStringLiteral("Log..."));
    EXPECT_FALSE(status->isVisible());
    Type(QStringLiteral("FF"), true);
    Click("Button_Send");
    ASSERT_EQ(Receive(1), QByteArray("\xFF"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), written) << "nothing is added once stopped";
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothFormats, TerminalLogTest,
                         ::testing::Values(LogCase::HexDump, LogCase::Raw),
                         [](const ::testing::TestParamInfo<LogCase>& info) {
                             return info.param == LogCase::Raw ? "Raw" : "HexDump";
                         });

// The kernel cuts the log's writes short past its size limit, as a full disk does.
TEST_F(TerminalAdditionsTest, LogStopsOnAFullFileAndKeepsWhatWasWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.bin"));
    Choose("LogFormatBox", 1);
    Open();
    QByteArray sent;
    for (int i = 0; i < 3000; ++i) {
        sent.append(static_cast<char>(i * 7));
    }
    {
        testing::FileSizeLimit limit(1000);
        dialogs.QueueFileAnswer(path);
        Click("Button_Log");
        ASSERT_EQ(Text("Button_Log"), QStringLiteral("Stop Log"));
        peer.Send(sent);
        ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }));
    }
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{QStringLiteral("Can't write file ") + path +
                          QStringLiteral(": File too large\nThe log has stopped; what was "
                                         "written before is kept.")});
    EXPECT_EQ(Text("Button_Log"), QStringLiteral("Log..."));
    EXPECT_FALSE(Child<QLabel>("LogStatus")->isVisible());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    EXPECT_GT(kept.size(), 0);
    EXPECT_LE(kept.size(), 1000);
    EXPECT_EQ(kept, sent.left(kept.size()));
    // The terminal itself goes on.
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("3000"); }));
    EXPECT_TRUE(port.IsOpen());
}

// A named pipe picked as the log is refused at once with the reason: the window never waits in
// the open for a reader to come (nor could the program end at a send after that reader left).
TEST_F(TerminalAdditionsTest, LogRefusesANamedPipeAtOnce) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("log.fifo"));
    testing::PipeOpenWatch watch(pipe.toStdString());
    ASSERT_TRUE(watch.Made());
    Open();
    dialogs.QueueFileAnswer(pipe);
    Click("Button_Log");
    EXPECT_TRUE(watch.Finish()) << "waited in the open for a reader";
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QStringLiteral("Can't write file ") + pipe +
                                                  QStringLiteral(": not a regular file")});
    EXPECT_EQ(Text("Button_Log"), QStringLiteral("Log..."));
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(TerminalAdditionsTest, SettingsComeBackInTheNextSessionBesideTheMeasuringOnes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tracelet.ini"));
    MeasureSettings measure;
    measure.TimeAxis = true;
    ASSERT_TRUE(SaveMeasureSettings(path, measure));
    {
        TSComAssistantForm first(port, dialogs, nullptr, path);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        auto* macro = first.findChild<QPushButton*>(QStringLiteral("MacroButton3"));
        WhenMacroDialogShows([](MacroDialog& dialog) {
            FillMacroDialog(dialog,
                            {QStringLiteral("Reset"), QStringLiteral("AT\nZ"), false, true, 500});
        });
        QTest::mouseClick(macro, Qt::LeftButton);
        ASSERT_EQ(macro->text(), QStringLiteral("Reset"));
        first.findChild<QComboBox*>(QStringLiteral("LineEndingBox"))->setCurrentIndex(1);
        first.findChild<QCheckBox*>(QStringLiteral("CheckBoxHexDump"))->setChecked(true);
        first.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText("12 34");
        QTest::mouseClick(first.findChild<QPushButton*>(QStringLiteral("Button_Send")),
                          Qt::LeftButton);
        first.close();
    }
    // The measuring settings are written at program close, after the terminal's.
    ASSERT_TRUE(SaveMeasureSettings(path, measure));
    EXPECT_EQ(LoadMeasureSettings(path), measure);

    TSComAssistantForm next(port, dialogs, nullptr, path);
    EXPECT_EQ(next.findChild<QPushButton*>(QStringLiteral("MacroButton3"))->text(),
              QStringLiteral("Reset"));
    EXPECT_TRUE(next.findChild<QPushButton*>(QStringLiteral("MacroButton3"))->isCheckable());
    EXPECT_EQ(next.findChild<QComboBox*>(QStringLiteral("LineEndingBox"))->currentText(),
              QStringLiteral("LF"));
    EXPECT_TRUE(next.findChild<QCheckBox*>(QStringLiteral("CheckBoxHexDump"))->isChecked());
    auto* history = next.findChild<QComboBox*>(QStringLiteral("SendHistoryBox"));
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->itemText(0), QStringLiteral("HEX 12 34"));
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

// ---- A far end that stops reading ----

enum class StallEnd { FarEndReadsAgain, Close };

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
    Choose("LogFormatBox", 1);
    dialogs.QueueFileAnswer(logPath);
    Click("Button_Log");
    ASSERT_EQ(Text("Button_Log"), QStringLiteral("Stop Log"));
    const QByteArray autoFrame(250, '\x11');
    const QByteArray macroFrame(100, '\x22');
    DefineMacro(1, {QStringLiteral("Poll"), QStringLiteral("22 ").repeated(100), true, false, 5});
    Open();
    Child<QCheckBox>("CheckBox1")->setChecked(true);
    Child<QLineEdit>("Edit1")->setText(QStringLiteral("5"));
    SetInput(QStringLiteral("11 ").repeated(250), true);
    Click("Button_Send");
    QTest::mouseClick(Macro(1), Qt::LeftButton);

    // Nothing is read from the line meanwhile.
    ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }, 30000));
    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    const QRegularExpression stalled(
        QStringLiteral("^The line took no data for (\\d+) s: periodic sending stopped, (\\d+) "
                       "bytes of the last frame were not sent$"));
    const QRegularExpressionMatch match = stalled.match(dialogs.MessageTexts().front());
    ASSERT_TRUE(match.hasMatch()) << dialogs.MessageTexts().front().toStdString();
    EXPECT_GE(match.captured(1).toInt(), 1);
    const int unsent = match.captured(2).toInt();
    EXPECT_GT(unsent, 0);
    EXPECT_LE(unsent, autoFrame.size());
    EXPECT_FALSE(TimerActive("AutoSendTimer"));
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(Text("Label2"), QStringLiteral(" Openned!"));

    if (GetParam() == StallEnd::Close) {
        Click("Button_OpenClose");
        EXPECT_FALSE(port.IsOpen());
    }
    const QByteArray received = DrainPeer();
    ASSERT_TRUE(WaitFor([&] { return Text("Label3").toLongLong() == received.size(); }))
        << Text("Label3").toStdString() << " counted, " << received.size() << " received";
    EXPECT_TRUE(WaitFor([&] { return Child<QPushButton>("Button_Send")->isEnabled(); }));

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
        EXPECT_TRUE(rest == autoFrame.left(autoFrame.size() - unsent) ||
                    rest == macroFrame.left(macroFrame.size() - unsent))
            << rest.size() << " bytes after the last whole frame";
    } else {
        EXPECT_EQ(i, received.size()) << "torn frame at " << i;
    }

    Click("Button_Log");
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), received);
    EXPECT_EQ(dialogs.MessageTexts().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothWaysOut, StalledLineTest,
                         ::testing::Values(StallEnd::FarEndReadsAgain, StallEnd::Close),
                         [](const ::testing::TestParamInfo<StallEnd>& info) {
                             return info.param == StallEnd::Close ? "Close" : "FarEndReadsAgain";
                         });

TEST_F(TerminalAdditionsTest, SendingWithThePortClosedCountsNothingAndSaysSo) {
    SetInput(QStringLiteral("01 02"), true);
    Click("Button_Send");
    EXPECT_EQ(Text("Label3"), QStringLiteral("0"));
    EXPECT_EQ(form.statusBar()->currentMessage(),
              QStringLiteral("The port is not open: nothing was sent."));
    EXPECT_TRUE(Child<QPushButton>("Button_Send")->isEnabled());
}

// Bytes that come in one display tick apart in time show, and are logged, under the times they
// were read, not the time the display caught up with them.
TEST_F(TerminalAdditionsTest, TimeStampsAreWhenTheBytesWereRead) {
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("times.log"));
    dialogs.QueueFileAnswer(logPath);
    Click("Button_Log");
    SetChecked("CheckBox3", false);
    SetChecked("CheckBoxTimestamps", true);
    Open();
    // The display waits; reading goes on.
    Child<QTimer>("ReceiveTimer")->stop();
    peer.Send(QByteArray("A"));
    QTest::qWait(400);
    peer.Send(QByteArray("B"));
    QTest::qWait(400);
    Child<QTimer>("ReceiveTimer")->start();
    ASSERT_TRUE(WaitFor([&] { return Text("Label1") == QStringLiteral("2"); }));

    const QString time = QStringLiteral("(\\d\\d:\\d\\d:\\d\\d\\.\\d{3})");
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^\\[") + time + QStringLiteral("\\] A\\n\\[") + time +
                           QStringLiteral("\\] B$"))
            .match(Display().toPlainText());
    ASSERT_TRUE(shown.hasMatch()) << Display().toPlainText().toStdString();
    const auto at = [](const QString& text) {
        return QTime::fromString(text, QStringLiteral("HH:mm:ss.zzz"));
    };
    EXPECT_GE(at(shown.captured(1)).msecsTo(at(shown.captured(2))), 300);

    // The log says the date once, in its first line, and the same times as the display.
    Click("Button_Log");
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    const QRegularExpressionMatch logged =
        QRegularExpression(
            QStringLiteral(
                "^DAzo Assistant log started (\\d{4}-\\d\\d-\\d\\d) \\d\\d:\\d\\d:\\d\\d\\n") +
            time + QStringLiteral(" RX 1 bytes\\n.*\\n") + time + QStringLiteral(" RX 1 bytes\\n"))
            .match(text);
    ASSERT_TRUE(logged.hasMatch()) << text.toStdString();
    EXPECT_EQ(QDate::fromString(logged.captured(1), Qt::ISODate), QDate::currentDate());
    EXPECT_EQ(logged.captured(2), shown.captured(1));
    EXPECT_EQ(logged.captured(3), shown.captured(2));
    EXPECT_EQ(text.count(logged.captured(1)), 1);
}

// However long the log's path, the status text keeps its size in view and shortens the path in
// its middle.
TEST_F(TerminalAdditionsTest, LogStatusShortensALongPathAndKeepsTheSize) {
    QTemporaryDir dir;
    QString folder = dir.path();
    for (int i = 0; i < 6; ++i) {
        folder += QStringLiteral("/a-rather-long-folder-name-%1").arg(i);
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/exchange.log");
    form.resize(form.minimumSize());
    dialogs.QueueFileAnswer(path);
    Click("Button_Log");
    auto* status = Child<QLabel>("LogStatus");
    ASSERT_TRUE(WaitFor([&] { return status->isVisible(); }));
    // So far the file holds its header line.
    const QString size =
        QLocale::system().formattedDataSize(LogHeaderText(QDateTime::currentDateTime()).size());
    EXPECT_TRUE(WaitFor([&] {
        const QString text = status->text();
        return text.startsWith(QStringLiteral("Log: ")) &&
               text.endsWith(QStringLiteral("  ") + size) &&
               text.contains(QStringLiteral("exchange.log")) && !text.contains(folder);
    })) << status->text().toStdString();
    EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(status->text()),
              status->contentsRect().width());
    EXPECT_LE(status->geometry().right(), form.statusBar()->width());
    EXPECT_EQ(status->toolTip(), path);
}

}  // namespace
}  // namespace tracelet
