/*
 * Drives SerialPort against a pseudo-terminal whose far end the test controls. It covers opening
 * and closing, line settings the device refuses, bounded non-blocking reads, purges, and
 * synchronous writes that give up within a bound. It also covers one background write at a time
 * reported by signals, and a lost device. A test edits the fixture's settings, calls OpenPort and
 * checks failures through the messages RecordingDialogs kept. Reads poll ReadPort directly, while
 * QTest waits turn the event loop that lets the port take input and carry on background writes.
 */
#include "PseudoTerminal.h"
#include "common/RecordingDialogs.h"
#include "serial/SerialPort.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace tracelet {
namespace {

using testing::PseudoTerminal;
using namespace std::chrono_literals;

// Byte i is (7i + i/256) mod 256, so byte 0 is 0 but byte 256 is 1; a lost, doubled or shifted run
// shows as a mismatch.
QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

class SerialPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.IsValid());
        settings.DevicePath = pty.SlavePath();
    }

    QByteArray Read() {
        // ReadPort gets only a pointer, so the buffer is sized to kReadBound and the count must
        // stay within it.
        std::vector<std::uint8_t> buffer(SerialPort::kReadBound);
        const std::size_t count = port.ReadPort(buffer.data());
        EXPECT_LE(count, SerialPort::kReadBound);
        return QByteArray(reinterpret_cast<const char*>(buffer.data()),
                          static_cast<qsizetype>(count));
    }

    // Reads until `size` bytes came or the time passed, without an event loop turn.
    QByteArray ReadUpTo(qsizetype size, qint64 millis = 2000) {
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        // Also stops once the port closes, so a lost device ends the loop early.
        while (received.size() < size && port.IsOpen() && clock.elapsed() < millis) {
            received += Read();
            QThread::msleep(2);
        }
        return received;
    }

    bool Write(const QByteArray& bytes) {
        return port.WritePort(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size()));
    }

    PseudoTerminal pty;
    PortSettings settings;
    RecordingDialogs dialogs;
    // Declared last, so it is built from the members above and destroyed before them; later edits
    // to settings reach it.
    SerialPort port{settings, dialogs};
};

TEST_F(SerialPortTest, OpensClosesAndReopens) {
    ASSERT_TRUE(port.OpenPort());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DisplayName(), pty.SlavePath());
    // An open port keeps its name while the settings move on.
    settings.DevicePath.clear();
    settings.PortNumber = 4;
    EXPECT_EQ(port.DisplayName(), pty.SlavePath());
    port.ClosePort();
    EXPECT_FALSE(port.IsOpen());
    // Once closed, the name follows the settings again: no path and port 4 give COM4.
    EXPECT_EQ(port.DisplayName(), "COM4");
    // A second close adds no message, as the check below shows.
    port.ClosePort();

    settings.DevicePath = pty.SlavePath();
    ASSERT_TRUE(port.OpenPort());
    // Opening again closes first, so the device is not held twice.
    ASSERT_TRUE(port.OpenPort());
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(SerialPortTest, OpenFailureNamesThePortAndLeavesItClosed) {
    struct Case {
        std::int32_t portNumber;
        const char* devicePath;
        const char* message;
    };
    const Case cases[] = {
        {1, "/dev/does-not-exist", "Open /dev/does-not-exist Err!"},
        {77, "", "Open COM77 Err!"},  // /dev/ttyS76
        // Not a terminal at all.
        {1, "/dev/null", "Open /dev/null Err!"},
    };
    for (const Case& c : cases) {
        // Each case starts from an open port, so the failed open must also leave the old device
        // closed.
        settings.DevicePath = pty.SlavePath();
        ASSERT_TRUE(port.OpenPort());
        dialogs.Clear();
        settings.PortNumber = c.portNumber;
        settings.DevicePath = c.devicePath;
        EXPECT_FALSE(port.OpenPort());
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{c.message});
    }
}

TEST_F(SerialPortTest, LineSettingsTheDeviceCannotTakeFailAtReset) {
    struct Case {
        std::int32_t baud, dataBits, parity, stopBits;
    };
    // Each fails with only a reset error naming the device, not an open error.
    const Case cases[] = {
        {9600, 7, 2, 0},  // a pseudo-terminal keeps 8 data bits and no parity
        {9600, 8, 1, 0},  // nor odd parity
        {9600, 8, 0, 1},  // POSIX has no one and a half stop bits
        {9600, 8, 9, 0}, {9600, 4, 0, 0}, {9600, 9, 0, 0},  {9600, 8, -1, 0},
        {9600, 8, 0, 3}, {0, 8, 0, 0},    {-9600, 8, 0, 0},
    };
    const QString expected = QStringLiteral("Reset %1 State Err!").arg(pty.SlavePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.baud << " " << c.dataBits << " " << c.parity << " " << c.stopBits);
        settings.BaudRate = c.baud;
        settings.DataBits = c.dataBits;
        settings.Parity = c.parity;
        settings.StopBits = c.stopBits;
        dialogs.Clear();
        EXPECT_FALSE(port.OpenPort());
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(dialogs.MessageTexts(), QStringList{expected});
    }
    // Every failed attempt let the device go again.
    settings = PortSettings{};
    settings.DevicePath = pty.SlavePath();
    EXPECT_TRUE(port.OpenPort());
}

TEST_F(SerialPortTest, AcceptsStandardAndCustomSpeedsAndTwoStopBits) {
    // Fourteen opens with no close between them, since each OpenPort closes first; every speed,
    // standard or not, with one or two stop bits, must open without a message.
    for (const std::int32_t baud : {300, 9600, 56000, 115200, 250000, 625000, 4000000}) {
        for (const std::int32_t stopBits : {0, 2}) {
            settings.BaudRate = baud;
            settings.StopBits = stopBits;
            EXPECT_TRUE(port.OpenPort()) << baud << " " << stopBits;
        }
    }
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
}

TEST_F(SerialPortTest, ReadsAtMostTheBoundAndNeverWaits) {
    ASSERT_TRUE(port.OpenPort());
    EXPECT_EQ(Read().size(), 0);

    const QByteArray sent = Pattern(10000);
    pty.Send(sent);
    // Let the event loop take what it may into the port; the rest stays with the driver.
    QTest::qWait(300);
    const QByteArray first = Read();
    // One read hands over 8192 of the 10000 bytes; the other 1808 follow in later reads, in order.
    EXPECT_EQ(first.size(), 8192);
    const QByteArray rest = ReadUpTo(sent.size() - first.size());
    EXPECT_EQ(first + rest, sent);
    // With nothing queued, a read returns 0 at once.
    EXPECT_EQ(Read().size(), 0);
}

TEST_F(SerialPortTest, ReadSeesQueuedBytesWithoutAnEventLoopTurn) {
    ASSERT_TRUE(port.OpenPort());
    const QByteArray sent = Pattern(300);
    pty.Send(sent);
    EXPECT_EQ(ReadUpTo(sent.size()), sent);
}

TEST_F(SerialPortTest, OpenAndPurgeDiscardQueuedInput) {
    // Bytes that arrived while the port was closed.
    pty.Send(Pattern(100));
    QThread::msleep(50);
    ASSERT_TRUE(port.OpenPort());
    EXPECT_EQ(ReadUpTo(1, 200).size(), 0);

    // Bytes already taken into the port's buffer, and bytes still with the driver.
    pty.Send(Pattern(500));
    QTest::qWait(100);
    pty.Send(Pattern(700));
    QThread::msleep(50);
    port.PurgePort();
    EXPECT_EQ(ReadUpTo(1, 200).size(), 0);

    const QByteArray after = Pattern(20);
    pty.Send(after);
    EXPECT_EQ(ReadUpTo(after.size()), after);
}

TEST_F(SerialPortTest, WritePutsExactlyTheBytesOnTheLine) {
    // Writing fails on a closed port, before the first open and after the close.
    EXPECT_FALSE(Write("x"));
    ASSERT_TRUE(port.OpenPort());
    for (const QByteArray& bytes :
         {QByteArray("\x55", 1), QByteArray("\x00\xff\x11", 3), Pattern(3000)}) {
        EXPECT_TRUE(Write(bytes));
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(bytes.size())), bytes);
    }
    EXPECT_TRUE(Write(QByteArray()));
    port.ClosePort();
    EXPECT_FALSE(Write("x"));
}

TEST_F(SerialPortTest, WritesThatCannotLeaveFailWithinTheirBound) {
    // A fast line, so the bound is short; the far end reads nothing, so the bytes pile up.
    settings.BaudRate = 4000000;
    ASSERT_TRUE(port.OpenPort());
    const QByteArray flood = Pattern(200000);
    // 200000 bytes cannot fit while the far end reads nothing, so the write fails but the port
    // stays open.
    EXPECT_FALSE(Write(flood));
    EXPECT_TRUE(port.IsOpen());

    // What was left unsent is gone, and the port works again once the far end reads.
    while (!pty.ReceiveAvailable(100ms).isEmpty()) {
    }
    const QByteArray marker("marker");
    EXPECT_TRUE(Write(marker));
    EXPECT_EQ(pty.ReceiveAvailable(100ms), marker);
}

TEST_F(SerialPortTest, StalledBackgroundWriteIsReportedAndKeepsEveryByte) {
    settings.BaudRate = 4000000;
    ASSERT_TRUE(port.OpenPort());
    // StartWrite returns at once; BytesWritten reports progress, WriteStalled a stall,
    // WriteFinished the end with a success flag.
    QSignalSpy finished(&port, &SerialPort::WriteFinished);
    QSignalSpy stalled(&port, &SerialPort::WriteStalled);
    qint64 written = 0;
    QObject::connect(&port, &SerialPort::BytesWritten, [&](qint64 count) { written += count; });

    const QByteArray flood = Pattern(200000);
    ASSERT_TRUE(port.StartWrite(flood));
    // The stall is reported while the write is pending and only part has gone.
    ASSERT_TRUE(stalled.wait(10000));
    EXPECT_TRUE(port.WritePending());
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_LT(written, flood.size());

    // Once the far end reads, the rest follows the bytes already sent: nothing lost or torn.
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // qWait turns the event loop so the background write can go on while the far end is polled,
    // for at most 30 seconds.
    while (received.size() < flood.size() && clock.elapsed() < 30000) {
        QTest::qWait(2);
        received += pty.ReceiveAvailable(0ms);
    }
    EXPECT_EQ(received, flood);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(written, flood.size());
    EXPECT_EQ(stalled.count(), 1);
}

TEST_F(SerialPortTest, CloseAndPurgeKeepWhatTheFarEndHasNotReadYet) {
    // On a pseudo-terminal, bytes that left wait in the far end's input; dropping the port's
    // output must not take them.
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "purge" : "close");
        ASSERT_TRUE(port.OpenPort());
        const QByteArray bytes = Pattern(1000);
        ASSERT_TRUE(port.StartWrite(bytes));
        // Waits until the bytes have left the port, so only the far end's input holds them.
        QTRY_VERIFY_WITH_TIMEOUT(!port.WritePending(), 5000);
        if (purge) {
            port.PurgePort();
        } else {
            port.ClosePort();
        }
        EXPECT_EQ(pty.ReceiveAtLeast(static_cast<std::size_t>(bytes.size())), bytes);
        port.ClosePort();
    }
}

TEST_F(SerialPortTest, BackgroundWriteReportsCompletion) {
    QSignalSpy finished(&port, &SerialPort::WriteFinished);
    EXPECT_FALSE(port.StartWrite("closed"));
    ASSERT_TRUE(port.OpenPort());

    const QByteArray bytes = Pattern(2000);
    ASSERT_TRUE(port.StartWrite(bytes));
    EXPECT_TRUE(port.WritePending());
    // Only one write may be pending: a second StartWrite and a synchronous Write both fail
    // meanwhile.
    EXPECT_FALSE(port.StartWrite("second"));
    EXPECT_FALSE(Write("sync"));
    ASSERT_TRUE(finished.wait(2000));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(port.WritePending());
    EXPECT_EQ(pty.ReceiveAvailable(), bytes);

    // A close or purge ends a pending write as failed, once.
    finished.clear();
    ASSERT_TRUE(port.StartWrite("abc"));
    port.PurgePort();
    ASSERT_TRUE(port.StartWrite("def"));
    port.ClosePort();
    // Lets any late WriteFinished arrive before the count is checked.
    QTest::qWait(50);
    ASSERT_EQ(finished.count(), 2);
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(finished.at(1).at(0).toBool());
}

TEST_F(SerialPortTest, LostDeviceClosesThePortAndIsReportedOnce) {
    for (const bool eventLoop : {true, false}) {
        SCOPED_TRACE(eventLoop ? "noticed by the event loop" : "noticed by a read");
        PseudoTerminal lost;
        ASSERT_TRUE(lost.IsValid());
        settings.DevicePath = lost.SlavePath();
        ASSERT_TRUE(port.OpenPort());
        QSignalSpy spy(&port, &SerialPort::DeviceLost);
        // Closing the master end takes the device away from the open port.
        lost.CloseMaster();
        if (eventLoop) {
            EXPECT_TRUE(spy.wait(2000));
        } else {
            // Without an event loop turn, the read must notice the loss; ReadUpTo ends early since
            // the port closes.
            EXPECT_EQ(ReadUpTo(1).size(), 0);
        }
        // Lets any further DeviceLost arrive before the count is checked.
        QTest::qWait(100);
        EXPECT_FALSE(port.IsOpen());
        ASSERT_EQ(spy.count(), 1);
        // The signal carries the lost path, and the loss shows no dialog message.
        EXPECT_EQ(spy.at(0).at(0).toString(), lost.SlavePath());
        EXPECT_TRUE(dialogs.MessageTexts().isEmpty());
    }
}

}  // namespace
}  // namespace tracelet
