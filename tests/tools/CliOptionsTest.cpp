/*
 * Tests ParseCommandLine, which turns a list of raw byte-string arguments into one Command
 * variant: CaptureOptions, ConvertOptions, SymbolsOptions, HelpRequest or a UsageError carrying
 * its text. The tests pin which fields each command line fills, which lines are refused and with
 * what words, and that options may stand in any order, even around file names. They also check how
 * a saved workspace is merged with explicit capture options, and that UsageText lists every
 * option. The last test checks that EscapeForTerminal makes names printable without letting
 * control characters reach the terminal.
 */
#include "CliOptions.h"
#include "TerminalText.h"

#include "files/WorkspaceFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

// Splits on each single space, so a doubled space yields an empty argument; the refused line
// "--elf  --addr" relies on this to give --elf an empty value.
QList<QByteArray> Split(const char* text) {
    return QByteArray(text).split(' ');
}

// The empty entry in "20000000,,1f" leaves channel 2 off, and the absent fourth entry leaves
// channel 4 off, giving the enabled pattern {1,0,1,0}; addresses are read as hex, so 1f becomes
// 0x1F.
TEST(CliOptions, ReadsACaptureCommand) {
    const Command command = ParseCommandLine(
        Split("capture --port COM3 --baud 115200 --parity even --stop-bits 2 --mode crc16 "
              "--addr 20000000,,1f --frames 10 --idle-timeout 2.5 --out x.dat"));
    const auto* capture = std::get_if<CaptureOptions>(&command);
    ASSERT_NE(capture, nullptr);
    // A COMn port is stored as its number with no device path, while a name such as DEMO goes to
    // DevicePath (see the later tests).
    EXPECT_EQ(capture->Port.PortNumber, 3);
    EXPECT_TRUE(capture->Port.DevicePath.isEmpty());
    EXPECT_EQ(capture->Port.BaudRate, 115200);
    EXPECT_EQ(capture->Port.Parity, 2);
    EXPECT_EQ(capture->Port.StopBits, 2);
    EXPECT_EQ(capture->Mode, LinkMode::Crc16);
    EXPECT_EQ(capture->Channels[0].Address, 0x20000000u);
    EXPECT_EQ(capture->Channels[2].Address, 0x1Fu);
    const std::int32_t enabled[] = {1, 0, 1, 0};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(capture->Channels[c].Enabled, enabled[c]) << c;
    }
    EXPECT_EQ(capture->Frames, 10u);
    EXPECT_EQ(capture->IdleSeconds, 2.5);
    // Zero is what an omitted --screen-width leaves.
    EXPECT_EQ(capture->ScreenWidth, 0u);
    EXPECT_EQ(capture->Format, FileFormat::CaptureFile);
}

// A .csv output streams every frame to disk, so only the formats that hold the ring's points are
// bound by its capacity.
TEST(CliOptions, OnlyCsvTakesMoreFramesThanTheRingHolds) {
    // 5000000000 exceeds 32 bits, so Frames must hold a wider count; the upper-case .CSV extension
    // still selects Csv.
    const Command command =
        ParseCommandLine(Split("capture --port DEMO --addr 1 --frames 5000000000 --out x.CSV"));
    const auto* csv = std::get_if<CaptureOptions>(&command);
    ASSERT_NE(csv, nullptr);
    EXPECT_EQ(csv->Frames, 5'000'000'000u);
    EXPECT_EQ(csv->Format, FileFormat::Csv);
    // The ring holds 1,500,000 points: one frame more is refused for .dat and .mdt, while exactly
    // 1500000 is accepted.
    for (const char* line : {"capture --port DEMO --addr 1 --frames 1500001 --out x.dat",
                             "capture --port DEMO --addr 1 --frames 1500001 --out x.mdt"}) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(Split(line)))) << line;
    }
    EXPECT_TRUE(std::holds_alternative<CaptureOptions>(
        ParseCommandLine(Split("capture --port DEMO --addr 1 --frames 1500000 --out x.mdt"))));
}

TEST(CliOptions, RefusesBadCommandLines) {
    // Each line breaks one rule: no frame count, both --frames and --seconds, a zero or negative
    // count, a non-hex address, nine hex digits, five addresses, an unknown parity, COM0, --out
    // with no value, a bad or dotless extension, an out-of-range --seconds or --idle-timeout,
    // wrong file counts, --elf without --addr or with an empty value, and an unknown command.
    const char* refused[] = {
        "",
        "capture --port DEMO --addr 1 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --seconds 1 --out x.dat",
        "capture --port DEMO --addr 1 --frames 0 --out x.csv",
        "capture --port DEMO --addr 1 --frames -1 --out x.csv",
        "capture --port DEMO --addr 12G4 --frames 5 --out x.dat",
        "capture --port DEMO --addr 123456789 --frames 5 --out x.dat",
        "capture --port DEMO --addr 1,2,3,4,5 --frames 5 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --parity mark --out x.dat",
        "capture --port COM0 --addr 1 --frames 5 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --out",
        "capture --port DEMO --addr 1 --frames 5 --out x.txt",
        "capture --port DEMO --addr 1 --frames 5 --out dat",
        "capture --port DEMO --addr 1 --seconds 0 --out x.dat",
        "capture --port DEMO --addr 1 --seconds 2000001 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --idle-timeout 0 --out x.dat",
        "capture --port DEMO --addr 1 --frames 5 --idle-timeout nan --out x.dat",
        "convert in.dat out.txt",
        "convert only-one.dat",
        "info",
        "symbols",
        "symbols fw.elf --filter",
        "symbols fw.elf --grep x",
        "symbols a.elf b.elf",
        "capture --port DEMO --elf fw.elf --frames 5 --out x.dat",
        "capture --port DEMO --elf  --addr sine --frames 5 --out x.dat",
        "frobnicate",
    };
    for (const char* line : refused) {
        // Split("") would give one empty argument, not none, so the empty line is passed as an
        // empty list to test a bare invocation.
        const QList<QByteArray> args = *line == '\0' ? QList<QByteArray>{} : Split(line);
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(args))) << line;
    }
}

TEST(CliOptions, ReadsASymbolsCommand) {
    const Command plain = ParseCommandLine(Split("symbols fw.elf"));
    ASSERT_TRUE(std::holds_alternative<SymbolsOptions>(plain));
    EXPECT_EQ(std::get<SymbolsOptions>(plain).ElfPath, "fw.elf");
    // Without --filter the filter is the empty string.
    EXPECT_EQ(std::get<SymbolsOptions>(plain).Filter, "");
    const Command filtered = ParseCommandLine(Split("symbols fw.elf --filter Motor"));
    ASSERT_TRUE(std::holds_alternative<SymbolsOptions>(filtered));
    EXPECT_EQ(std::get<SymbolsOptions>(filtered).Filter, "Motor");
}

// With --elf the entries may be names, known only once the file is read, wherever --elf stands.
TEST(CliOptions, LeavesAddressesWithAnElfFileForLater) {
    // With --elf the addresses are kept as the raw text in AddressEntries, in either order of
    // --elf and --addr, because names such as sine resolve only once the ELF file is read.
    for (const char* line :
         {"capture --port DEMO --addr sine,2 --elf fw.elf --frames 5 --out x.dat",
          "capture --port DEMO --elf fw.elf --addr sine,2 --frames 5 --out x.dat"}) {
        const Command command = ParseCommandLine(Split(line));
        const auto* capture = std::get_if<CaptureOptions>(&command);
        ASSERT_NE(capture, nullptr) << line;
        EXPECT_EQ(capture->ElfPath, "fw.elf");
        EXPECT_EQ(capture->AddressEntries, "sine,2");
    }
}

TEST(CliOptions, HelpWhereverItIsAskedFor) {
    // Help wins even on lines that would otherwise be refused, such as a capture with no --addr or
    // --out.
    for (const char* line : {"--help", "-h", "capture --help", "capture --port DEMO -h",
                             "convert --help", "info -h"}) {
        EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine(Split(line)))) << line;
    }
}

// File names are any bytes on POSIX; decoded as text they could not be given back.
TEST(CliOptions, FileNamesKeepTheirBytes) {
    // 0xff and 0xfe never occur in valid UTF-8, so this name would be lost if decoded as text; the
    // paths are compared byte for byte through string().
    const QByteArray name("\xff\xfe-\xe9t\xe9.csv");
    const Command capture = ParseCommandLine(
        {"capture", "--port", "DEMO", "--addr", "1", "--frames", "5", "--out", name});
    ASSERT_TRUE(std::holds_alternative<CaptureOptions>(capture));
    EXPECT_EQ(std::get<CaptureOptions>(capture).OutputPath.string(), name.toStdString());

    // The braced list builds the QByteArray arguments directly, with no Split, so the raw bytes
    // reach the parser.
    const Command convert = ParseCommandLine({"convert", "\xe9.dat", name});
    ASSERT_TRUE(std::holds_alternative<ConvertOptions>(convert));
    EXPECT_EQ(std::get<ConvertOptions>(convert).InputPath.string(), "\xe9.dat");
    EXPECT_EQ(std::get<ConvertOptions>(convert).OutputPath.string(), name.toStdString());
}

// Users type options where they think of them: before, between or after the file names.
TEST(CliOptions, OptionsStandBeforeOrAfterTheFileNames) {
    // Each placement of --period-us must give the same result: 250 microseconds becomes 250e-6
    // seconds, and .mat selects Matlab.
    for (const char* line :
         {"convert --period-us 250 in.dat out.mat", "convert in.dat --period-us 250 out.mat",
          "convert in.dat out.mat --period-us 250"}) {
        const Command command = ParseCommandLine(Split(line));
        const auto* convert = std::get_if<ConvertOptions>(&command);
        ASSERT_NE(convert, nullptr) << line;
        EXPECT_EQ(convert->InputPath, "in.dat") << line;
        EXPECT_EQ(convert->OutputPath, "out.mat") << line;
        EXPECT_EQ(convert->Format, FileFormat::Matlab) << line;
        // value_or(0) makes an unset period fail the comparison rather than throw.
        EXPECT_DOUBLE_EQ(convert->PeriodSeconds.value_or(0), 250e-6) << line;
    }
    // The option may also come before the ELF file name.
    const Command symbols = ParseCommandLine(Split("symbols --filter Motor fw.elf"));
    ASSERT_TRUE(std::holds_alternative<SymbolsOptions>(symbols));
    EXPECT_EQ(std::get<SymbolsOptions>(symbols).ElfPath, "fw.elf");
    EXPECT_EQ(std::get<SymbolsOptions>(symbols).Filter, "Motor");

    // Every capture option is given in reverse of the usage order; --addr 1,2 puts address 2 in
    // the second channel and ticks it.
    const Command capture = ParseCommandLine(
        Split("capture --out x.csv --frames 5 --addr 1,2 --mode crc16 --port DEMO"));
    const auto* options = std::get_if<CaptureOptions>(&capture);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Port.DevicePath, "DEMO");
    EXPECT_EQ(options->Channels[1].Address, 2u);
    EXPECT_EQ(options->Channels[1].Enabled, 1);
    EXPECT_EQ(options->Mode, LinkMode::Crc16);

    // After -- a name that looks like an option is a file name.
    const Command dashed = ParseCommandLine(Split("convert --period-us 5 -- --in.dat -h.csv"));
    // After "--", "--in.dat" and "-h.csv" are not read as options, so "-h" does not become a help
    // request.
    ASSERT_TRUE(std::holds_alternative<ConvertOptions>(dashed));
    EXPECT_EQ(std::get<ConvertOptions>(dashed).InputPath, "--in.dat");
    EXPECT_EQ(std::get<ConvertOptions>(dashed).OutputPath, "-h.csv");
}

TEST(CliOptions, RefusesWhatIsNeitherAnOptionNorAFileName) {
    struct Case {
        const char* line;
        QString error;
    };
    // --period-us 0 falls below 0.001 and 4e9 exceeds 3600000000, so both, like nan, get the same
    // range message; a trailing --period-us with no value gets its own message.
    const Case cases[] = {
        {"convert in.dat out.mat extra.dat", "convert takes IN OUT [--period-us N]"},
        {"convert --period-us 0 in.dat out.mat",
         "--period-us takes a number of microseconds from 0.001 (1 ns) to 3600000000 (1 hour)"},
        {"convert --period-us 4e9 in.dat out.mat",
         "--period-us takes a number of microseconds from 0.001 (1 ns) to 3600000000 (1 hour)"},
        {"convert --period-us nan in.dat out.mat",
         "--period-us takes a number of microseconds from 0.001 (1 ns) to 3600000000 (1 hour)"},
        {"convert in.dat out.mat --period-us", "--period-us needs a value"},
        {"convert --filter x in.dat out.mat", "unknown option '--filter'"},
        {"info a.dat b.dat", "info takes IN.dat"},
        {"info --period-us 5 a.dat", "unknown option '--period-us'"},
        {"capture --port DEMO --addr 1 --frames 5 --out x.dat stray.dat",
         "capture takes options only, not 'stray.dat'"},
        {"capture --port DEMO --addr 1,2,3,4,5 --frames 5 --out x.dat",
         "--addr takes at most four addresses"},
    };
    for (const Case& c : cases) {
        const Command command = ParseCommandLine(Split(c.line));
        const auto* usage = std::get_if<UsageError>(&command);
        ASSERT_NE(usage, nullptr) << c.line;
        EXPECT_EQ(usage->Text, c.error) << c.line;
    }
}

// A workspace gives the port, the link mode, the channels and the scalings; the options given win,
// before or after it. A workspace that does not read is a usage error naming the file.
TEST(CliOptions, CaptureStartsFromAWorkspace) {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("board.tracelet").toLocal8Bit();
    // The workspace is saved to disk first, so the parser reads it exactly as it would a user's
    // file.
    Workspace workspace;
    workspace.Setup.Port = {1, 625000, 8, 1, 0, QStringLiteral("DEMO")};
    workspace.Setup.Mode = LinkMode::Crc16;
    workspace.Setup.Channels[0] = {0x20000008, 1, QStringLiteral("counter")};
    workspace.Setup.Channels[1].Enabled = 0;
    workspace.Measure.Scalings[0] = {true, 0, 2.0, 1.0, QStringLiteral("ticks")};
    ASSERT_TRUE(SaveWorkspace(QString::fromLocal8Bit(path), workspace));

    Command command =
        ParseCommandLine(Split("capture --workspace " + path + " --frames 5 --out x.dat"));
    const auto* capture = std::get_if<CaptureOptions>(&command);
    // The streamed text is built only when the assertion fails, and only then does the command
    // hold a UsageError, so std::get is reached just in that case.
    ASSERT_NE(capture, nullptr) << std::get<UsageError>(command).Text.toStdString();
    EXPECT_EQ(capture->Port, workspace.Setup.Port);
    EXPECT_EQ(capture->Mode, LinkMode::Crc16);
    EXPECT_EQ(capture->Channels, workspace.Setup.Channels);
    EXPECT_EQ(capture->Scalings, workspace.Measure.Scalings);

    // The same explicit options are tried before and after --workspace; both orders must give the
    // same result, with the given options winning over the workspace's.
    for (const QByteArray& line :
         {"capture --baud 9600 --addr 1f --mode sum --workspace " + path +
              " --frames 5 --out x.dat",
          "capture --workspace " + path +
              " --baud 9600 --addr 1f --mode sum --frames 5 --out x.dat"}) {
        SCOPED_TRACE(line.toStdString());
        command = ParseCommandLine(Split(line));
        capture = std::get_if<CaptureOptions>(&command);
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->Port.BaudRate, 9600);
        EXPECT_EQ(capture->Port.DevicePath, "DEMO");
        // --mode sum maps to LinkMode::Checksum, replacing the workspace's Crc16.
        EXPECT_EQ(capture->Mode, LinkMode::Checksum);
        EXPECT_EQ(capture->Channels[0].Address, 0x1Fu);
        EXPECT_EQ(capture->Channels[0].Title, "counter") << "titles stay the workspace's";
        // --addr names only one channel, so the workspace's third channel is unticked even though
        // the workspace left it ticked.
        EXPECT_EQ(capture->Channels[2].Enabled, 0) << "--addr names every ticked channel";
    }

    // Appending x names a file that does not exist; the message joins the path with the system's
    // error text.
    command = ParseCommandLine(Split("capture --workspace " + path + "x --frames 5 --out x.dat"));
    const auto* usage = std::get_if<UsageError>(&command);
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->Text, "Can't open the workspace " + QString::fromLocal8Bit(path) +
                               "x: No such file or directory");
}

// The usage lines are made from the options' own texts, every option in its place, wrapped
// within 80 columns.
TEST(CliOptions, UsageShowsEveryOption) {
    // Only the start of the text is pinned, so more text may follow the --help line, and the
    // wrapping at 80 columns is checked line by line.
    EXPECT_TRUE(UsageText().startsWith(
        "usage:\n"
        "  tracelet-cli capture [--workspace FILE.tracelet] --port PORT [--baud N]\n"
        "      [--data-bits 7|8] [--parity none|odd|even] [--stop-bits 1|1.5|2]\n"
        "      [--mode sum|crc16] --addr HEX[,HEX[,HEX[,HEX]]] (--frames N | --seconds S)\n"
        "      [--idle-timeout S] [--screen-width N] [--period-us N] [--elf FW.elf]\n"
        "      --out FILE.(dat|mdt|csv|mat)\n"
        "  tracelet-cli convert IN.(dat|csv) OUT.(csv|mdt|dat|mat) [--period-us N]\n"
        "  tracelet-cli info IN.dat\n"
        "  tracelet-cli symbols FW.elf [--filter TEXT]\n"
        "  tracelet-cli target-info --port PORT [--baud N] [--data-bits 7|8]\n"
        "      [--parity none|odd|even] [--stop-bits 1|1.5|2] [--mode sum|crc16]\n"
        "  tracelet-cli write NAME|HEX=VALUE --port PORT [--baud N] [--data-bits 7|8]\n"
        "      [--parity none|odd|even] [--stop-bits 1|1.5|2] [--mode sum|crc16]\n"
        "      [--elf FW.elf] [--size 1|2|4]\n"
        "  tracelet-cli record --port PORT [--baud N] [--data-bits 7|8]\n"
        "      [--parity none|odd|even] [--stop-bits 1|1.5|2] [--mode sum|crc16]\n"
        "      --addr HEX[,HEX[,HEX[,HEX]]] [--elf FW.elf] --samples N [--divider D]\n"
        "      [--trigger CHn:rising|falling|either:LEVEL] [--pre P] [--hysteresis H]\n"
        "      [--write NAME|HEX=VALUE] [--timeout S] --out FILE.(dat|mdt|csv|mat)\n"
        "  tracelet-cli --help\n"))
        << UsageText().toStdString();
}

TEST(TerminalText, EscapesWhatCouldDriveTheTerminal) {
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Motor 1 \u00b5A"), QStringLiteral("Motor 1 \u00b5A")},
        {QStringLiteral("\x1b[31mred"), QStringLiteral("\\x1b[31mred")},
        {QStringLiteral("\x1b]0;title\x07"), QStringLiteral("\\x1b]0;title\\x07")},
        {QString(QChar(0x9B)) + QStringLiteral("2J"), QStringLiteral("\\x9b2J")},  // C1 CSI
        {QStringLiteral("two\nlines\r"), QStringLiteral("two\\x0alines\\x0d")},
        {QStringLiteral("tab\there"), QStringLiteral("tab\\x09here")},
        {QStringLiteral("a\\x1b \"q\""), QStringLiteral("a\\\\x1b \\\"q\\\"")},
        {QString(QChar(0x7F)) + QString(QChar(0xAD)), QStringLiteral("\\x7f\\xad")},
        {QString(QChar(0x202E)), QStringLiteral("\\u202e")},  // turns the rest of the line
    };
    // Each case is run on its own, so one failure does not hide the others, and the raw text is
    // printed on failure.
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForTerminal(c.text), c.shown) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace tracelet::cli
