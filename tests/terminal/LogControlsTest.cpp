#include "TerminalWindowFixture.h"

#include "FileSizeLimit.h"
#include "PipeOpenWatch.h"
#include "terminal/TerminalLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>

namespace tracelet {
namespace {

// The log of both directions: its formats, a full disk, a named pipe and the status text.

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
