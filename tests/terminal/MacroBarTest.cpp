/*
 * Drives the terminal window's macro buttons through its fixture: periodic macros that share the
 * line, a stalled line, closing and device loss, and refused edits. Macros are set up with
 * DefineMacro, and a right click opens the edit dialog. The tests then check the bytes the peer
 * end receives and the byte count shown in Label3. A macro with a non-zero last field toggles a
 * periodic send and the button stays checked, while 0 sends once.
 */
#include "TerminalWindowFixture.h"

#include "terminal/SendFrame.h"

namespace tracelet {
namespace {

// The macro buttons: single and periodic macros, editing and refusing a bad one.

TEST_F(TerminalAdditionsTest, TwoPeriodicMacrosRunAtOnceEachAtItsOwnPeriod) {
    // The last field is the period in milliseconds, as the spacing checks below bear out.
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

    // Collects each piece that reaches the peer, with its arrival time in milliseconds, for 1300
    // ms.
    const auto pieces = ReceiveTimed(1300);
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_FALSE(Macro(2)->isChecked());

    // Every piece is whole frames; each frame's arrival time, per macro.
    std::vector<qint64> fast;
    std::vector<qint64> slow;
    QByteArray all;
    // Every piece must split exactly into 3-byte A1 frames and 2-byte B2 frames; anything else
    // shows that a write was torn or interleaved.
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
    // Label3 counts the bytes sent, so it must equal everything received, including what DrainPeer
    // picks up after the stop.
    EXPECT_EQ(Text("Label3").toLongLong(), all.size());
    // The first frame of each goes at its click, then one per period.
    ASSERT_GE(fast.size(), 10u);
    ASSERT_LE(fast.size(), 15u);
    ASSERT_GE(slow.size(), 4u);
    ASSERT_LE(slow.size(), 7u);
    // The mean spacing is the total span over the number of gaps; for example, 12 frames spanning
    // 1100 ms give 100 ms.
    const auto meanSpacing = [](const std::vector<qint64>& times) {
        return static_cast<double>(times.back() - times.front()) /
               static_cast<double>(times.size() - 1);
    };
    EXPECT_NEAR(meanSpacing(fast), 100.0, 15.0);
    EXPECT_NEAR(meanSpacing(slow), 250.0, 30.0);
    for (std::size_t i = 1; i < fast.size(); ++i) {
        // No two fast frames may come closer than 50 ms, so late ticks are not caught up in a
        // burst.
        EXPECT_GE(fast[i] - fast[i - 1], 50) << "frame " << i;
    }
}

// With the line stalled, every tick of both macros falls due while a write is still pending:
// nothing is queued behind it and a skipped tick counts nothing.
TEST_F(TerminalAdditionsTest, PeriodicMacrosNeverQueueWritesOnAStalledLine) {
    // At 300 baud the line carries about 30 bytes per second, so one 100-byte frame takes over 3 s
    // while the periods are 1 and 3 ms.
    settings.BaudRate = 300;
    const QString first = QStringLiteral("11 ").repeated(100);
    const QString second = QStringLiteral("22 ").repeated(60);
    DefineMacro(1, {QStringLiteral("First"), first, true, false, 1});
    DefineMacro(2, {QStringLiteral("Second"), second, true, false, 3});
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    // The stall is settled once a write is pending and Label3 has not moved for 100 ms, which
    // means the skipped ticks counted nothing.
    ASSERT_TRUE(WaitFor([&] {
        const QString before = Text("Label3");
        QTest::qWait(100);
        return port.WritePending() && Text("Label3") == before;
    }));
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    QTest::mouseClick(Macro(2), Qt::LeftButton);
    const QByteArray received = DrainPeer();
    EXPECT_EQ(Text("Label3").toLongLong(), received.size());
    // Only whole 100-byte and 60-byte frames may arrive, never a part of one.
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
    // With the second flag set, a CRC16 is appended, so the one-byte frame arrives as 3 bytes.
    DefineMacro(1, {QStringLiteral("Poll"), QStringLiteral("05"), true, true, 20});
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    EXPECT_EQ(Receive(3), AppendCrc16("\x05"));
    // Closing the port must stop the periodic macro and uncheck its button.
    Click("Button_OpenClose");
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_FALSE(Macro(1)->isChecked());

    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    ASSERT_TRUE(MacroRunning(1));
    // Closing the peer's master loses the device; the message shown is the sign that the window
    // noticed.
    peer.CloseMaster();
    ASSERT_TRUE(WaitFor([&] { return !dialogs.MessageTexts().isEmpty(); }));
    EXPECT_FALSE(MacroRunning(1));
    EXPECT_FALSE(Macro(1)->isChecked());
}

TEST_F(TerminalAdditionsTest, BadMacroIsRefusedWithAMessageAndChangesNothing) {
    // A period of 0 makes a one-shot macro, which the end of the test sends once.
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
        // The handler fills in the bad content, records that the dialog stayed open after the
        // refusal message, then cancels it.
        WhenMacroDialogShows([&](MacroDialog& dialog) {
            FillMacroDialog(dialog, {QStringLiteral("Bad"), c.content, true, false, 0});
            stayedOpen = dialog.isVisible();
            QTest::mouseClick(dialog.findChild<QPushButton*>("MacroCancel"), Qt::LeftButton);
        });
        // A right click edits a macro, set up or not.
        RightClick(Macro(c.number));
        // The next case starts only once the dialog is gone.
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_TRUE(stayedOpen) << c.number;
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{c.message});
    }
    // Neither edit took effect: macro 1 keeps its name and content, and macro 2 keeps its default
    // label.
    EXPECT_EQ(Macro(1)->text(), QStringLiteral("Ping"));
    EXPECT_EQ(Macro(2)->text(), QStringLiteral("M2"));
    Open();
    QTest::mouseClick(Macro(1), Qt::LeftButton);
    EXPECT_EQ(Receive(1), QByteArray("\x01"));
    EXPECT_EQ(Text("Label3"), QStringLiteral("1"));
}

}  // namespace
}  // namespace tracelet
