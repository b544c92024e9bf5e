/*
 * Checks the INI workspace file, which holds the port and channel setup together with the
 * measuring settings. SaveWorkspace writes a Workspace, and LoadWorkspace gives it back in a
 * std::optional, setting the error text when it refuses. A good file must come back equal, and a
 * bad one is refused whole with a message that begins with the path. Most bad files are a saved
 * Everything() workspace with one key edited, so each case tests exactly one fault.
 */
#include "files/WorkspaceFile.h"

#include "FileTestHelpers.h"
#include "PipeOpenWatch.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// Every part away from its default, with texts that need quoting.
Workspace Everything() {
    // Titles with quotes and non-ASCII text, and an ELF path with a space, test the INI quoting.
    // The other values reach the port, scalings, period, variable names, trigger, target and
    // derived channels.
    Workspace workspace;
    StoredSettings& setup = workspace.Setup;
    setup.Port = {3, 115200, 7, 2, 1, QStringLiteral("/dev/ttyUSB0")};
    setup.Mode = LinkMode::Crc16;
    setup.Channels[0] = {0x20000010, 0, QStringLiteral("speed \"rpm\"")};
    setup.Channels[2] = {0xFFFFFFFE, 1, QStringLiteral("\u00e9t\u00e9")};
    MeasureSettings& measure = workspace.Measure;
    measure.Scalings[1] = {false, 12, -2.5, 1e6, QStringLiteral("\u00b0C")};
    measure.Scalings[3].BitShift = 8;
    measure.Scalings[3].BitWidth = 5;
    measure.TimeAxis = true;
    measure.UserPeriodSeconds = 125e-6;
    measure.Variables.ElfPath = QStringLiteral("/home/me/fw v2/motor.elf");
    measure.Variables.ChannelNames[1] = QStringLiteral("motor.speed");
    measure.Trigger = {3,
                       TriggerEdge::Either,
                       -0.125,
                       0.02,
                       12.5,
                       TriggerMode::Single,
                       TriggerOrigin::TargetRecorder,
                       {2000, 2, false}};
    measure.Target.Features = true;
    measure.Derived[1].Kind = DerivedKind::Expression;
    measure.Derived[1].Expression = QStringLiteral("atan2(CH2, CH1)");
    measure.Derived[1].Unit = QStringLiteral("rad");
    measure.Derived[3].Kind = DerivedKind::WordPair;
    measure.Derived[3].FirstChannel = 1;
    measure.Derived[3].Type = PairType::Uint32;
    return workspace;
}

TEST(WorkspaceFileTest, RoundTripsEveryPart) {
    QTemporaryDir dir;
    // Both passes write the same path, so the text read after the loop is the one from
    // Everything().
    for (const Workspace& workspace : {Workspace{}, Everything()}) {
        const QString path = dir.filePath("board.tracelet");
        ASSERT_TRUE(SaveWorkspace(path, workspace));
        QString error;
        const std::optional<Workspace> read = LoadWorkspace(path, error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(*read, workspace);
        EXPECT_TRUE(error.isEmpty());
    }
    const QByteArray text = ReadWholeFile(dir.filePath("board.tracelet"));
    EXPECT_TRUE(text.startsWith("[Workspace]\nFormat=1\n")) << text.toStdString();
    // Stored codes are written as words: Port holds parity 2 and stop bits 1, which appear as Even
    // and 1.5.
    EXPECT_TRUE(
        text.contains("[Port]\nPortNumber=3\nDevice=\"/dev/ttyUSB0\"\nBaudRate=115200\n"
                      "DataBits=7\nParity=Even\nStopBits=1.5\nLinkMode=Crc16\n"))
        << text.toStdString();
    // Keys number channels from 1, so Channels[2] is written as Address3, in upper-case hex after
    // 0x.
    EXPECT_TRUE(text.contains("Address3=0xFFFFFFFE\nTicked3=true\n")) << text.toStdString();
}

// Each file is refused whole, with a message that names the file and what is wrong in it.
TEST(WorkspaceFileTest, BadFilesAreRefusedWithAClearMessage) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.tracelet");
    ASSERT_TRUE(SaveWorkspace(good, Everything()));
    const QByteArray goodText = ReadWholeFile(good);
    // The EXPECT flags a `from` the writer no longer produces, which would leave the case loading
    // an unedited good file.
    const auto replaced = [&](const char* from, const char* to) {
        QByteArray text = goodText;
        EXPECT_TRUE(text.contains(from)) << from;
        return text.replace(from, to);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* message;  // after the file's name
    };
    // The messages give the reader's bounds. DataBits takes only 7 or 8, so 5 is refused, and
    // Parity is matched with its case. 0x1FFFFFFFE has one hex digit too many, and a title must be
    // Latin-1, so Ω fails. A missing LinkMode is refused rather than defaulted.
    const Case cases[] = {
        {"binary",
         QByteArray("\x7f"
                    "ELF\x01\x00\xff\xfe",
                    8),
         " is no workspace: it is not text."},
        {"not INI", "[Workspace\nFormat=1\n", " is no workspace: it is not INI text."},
        {"another INI file", "[Channel1]\nGain=2\n",
         " is no workspace: it has no [Workspace] group with Format=1."},
        {"a later format", replaced("Format=1", "Format=2"),
         " is no workspace: it has no [Workspace] group with Format=1."},
        {"baud rate", replaced("BaudRate=115200", "BaudRate=fast"),
         " is no workspace: [Port] BaudRate=fast is wrong: it takes a whole number from 1 to "
         "2147483647."},
        {"data bits", replaced("DataBits=7", "DataBits=9"),
         " is no workspace: [Port] DataBits=9 is wrong: it takes a whole number from 7 to 8."},
        {"data bits the dialog does not offer", replaced("DataBits=7", "DataBits=5"),
         " is no workspace: [Port] DataBits=5 is wrong: it takes a whole number from 7 to 8."},
        {"parity", replaced("Parity=Even", "Parity=even"),
         " is no workspace: [Port] Parity=even is wrong: it takes one of None, Odd, Even, Mark, "
         "Space."},
        {"link mode missing", replaced("LinkMode=Crc16\n", ""),
         " is no workspace: [Port] has no LinkMode (one of Checksum, Crc16)."},
        {"address", replaced("Address3=0xFFFFFFFE", "Address3=0x1FFFFFFFE"),
         " is no workspace: [Setup] Address3=0x1FFFFFFFE is wrong: it takes an address of 0x "
         "and up to 8 hex digits."},
        {"title", replaced("Title1=\"speed \\\"rpm\\\"\"", "Title1=\"\u03a9\""),
         " is no workspace: [Setup] Title1=\u03a9 is wrong: it takes a title of at most 20 "
         "Latin-1 characters."},
        {"ticked", replaced("Ticked3=true", "Ticked3=yes"),
         " is no workspace: [Setup] Ticked3=yes is wrong: it takes true or false."},
    };
    // A file of its own for each: QSettings takes a file that kept its size and time stamp for
    // the one it read before.
    for (const Case& badCase : cases) {
        SCOPED_TRACE(badCase.name);
        const QString path = dir.filePath(QString::fromLatin1(badCase.name) + ".tracelet");
        WriteWholeFile(path, badCase.bytes);
        QString error;
        EXPECT_FALSE(LoadWorkspace(path, error));
        EXPECT_EQ(error, path + QString::fromUtf8(badCase.message));
    }

    // The measuring groups refuse as tracelet.ini does, naming the workspace.
    const QString path = dir.filePath("period.tracelet");
    // A period of -1 s is valid INI, and it is refused by the measuring settings, whose message
    // names the workspace.
    WriteWholeFile(path, replaced("PeriodSeconds=0.000125", "PeriodSeconds=-1"));
    QString error;
    EXPECT_FALSE(LoadWorkspace(path, error));
    EXPECT_TRUE(error.startsWith("The sample period -1 s in " + path + " was refused"))
        << error.toStdString();
    const QString derived = dir.filePath("derived.tracelet");
    WriteWholeFile(derived,
                   replaced("D2Expression=\"atan2(CH2, CH1)\"", "D2Expression=\"atan2(CH2)\""));
    // error still holds the period message, and the whole-string compare below shows LoadWorkspace
    // replaces it. The expression refusal carries the parser's reason and position.
    EXPECT_FALSE(LoadWorkspace(derived, error));
    EXPECT_EQ(error, "D2 in " + derived +
                         " was refused (Too few parameters for function \"atan2\" at position "
                         "10); D2 is off.");
}

// A directory and a missing file give the system's reason. A FIFO is refused as not a regular
// file, and watch.Finish() fails if the load waited in open for a writer.
TEST(WorkspaceFileTest, NoRegularFileOrTooBigIsRefusedWithoutWaiting) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(LoadWorkspace(dir.path(), error));
    EXPECT_EQ(error, "Can't open the workspace " + dir.path() + ": Is a directory");
    EXPECT_FALSE(LoadWorkspace(dir.filePath("missing.tracelet"), error));
    EXPECT_EQ(error, "Can't open the workspace " + dir.filePath("missing.tracelet") +
                         ": No such file or directory");

    const QString pipe = dir.filePath("pipe.tracelet");
    testing::PipeOpenWatch watch(pipe.toStdString());
    ASSERT_TRUE(watch.Made());
    EXPECT_FALSE(LoadWorkspace(pipe, error));
    EXPECT_TRUE(watch.Finish()) << "waited in the open for a writer";
    EXPECT_EQ(error, "Can't open the workspace " + pipe + ": not a regular file");

    const QString big = dir.filePath("big.tracelet");
    ASSERT_TRUE(SaveWorkspace(big, Everything()));
    QFile file(big);
    // resize pads the saved file with zero bytes to one byte past kWorkspaceMaxFileSize. The
    // message reports the size against the limit of 1048576 rather than a text fault, so the size
    // is judged first.
    ASSERT_TRUE(file.resize(kWorkspaceMaxFileSize + 1));
    EXPECT_FALSE(LoadWorkspace(big, error));
    EXPECT_EQ(error, big + " is no workspace: it has 1048577 bytes, a workspace at most 1048576.");
}

}  // namespace
}  // namespace tracelet
