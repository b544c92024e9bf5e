#include "TerminalWindowFixture.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTime>

namespace tracelet {
namespace {

// Receiving: the display, its formats, the count and the receive toggle.

QString Lines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << QStringLiteral("line %1").arg(i);
    }
    return lines.join(QLatin1Char('\n'));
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

}  // namespace
}  // namespace tracelet
