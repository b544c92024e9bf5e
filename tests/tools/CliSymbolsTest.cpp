/*
 * End-to-end tests of the tool's symbol handling: the `symbols` listing of an ELF fixture, and
 * variable names given to `capture --addr`. Each test runs the built tool through RunCli, with
 * captures on the DEMO port. The saved file is then read back with `info` or ReadChannel1, and
 * channel addresses are compared with what `symbols` printed for the same fixture. The error cases
 * check the exit code the test expects, 1 for an unusable file and 2 for a bad name, and check
 * that no capture file was left in the folder.
 */
#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

// TRACELET_SYMBOL_FIXTURES is a string-literal macro, joined at compile time with "/" to form the
// fixtures folder.
QString Fixture(const char* name) {
    return QStringLiteral(TRACELET_SYMBOL_FIXTURES "/") + name;
}

// Drops empty pieces, so the output's final newline adds no blank line.
QStringList Lines(const QByteArray& out) {
    return QString::fromLocal8Bit(out).split(u'\n', Qt::SkipEmptyParts);
}

TEST(CliSymbols, ListsNameAddressSizeTypeAndSourceSeparatedByTabs) {
    const Outcome outcome = RunCli({"symbols", Fixture("demo_map")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QStringList lines = Lines(outcome.out);
    ASSERT_GE(lines.size(), 5);
    const QStringList sine = lines.filter(QRegularExpression("^sine\t"));
    ASSERT_EQ(sine.size(), 1);
    // The columns are name, address (hex, no prefix), size, type and source as file:line.
    const QStringList columns = sine.front().split(u'\t');
    ASSERT_EQ(columns.size(), 5) << sine.front().toStdString();
    EXPECT_EQ(columns[1], "20000000");
    EXPECT_EQ(columns[2], "2");
    EXPECT_EQ(columns[3], "int16_t");
    EXPECT_TRUE(columns[4].endsWith("demo_memory_map.c:8")) << columns[4].toStdString();
    // Exactly four tabs on every line means no field of any listed variable holds a tab.
    for (const QString& line : lines) {
        EXPECT_EQ(line.count(u'\t'), 4) << line.toStdString();
    }
}

TEST(CliSymbols, FilterKeepsNamesContainingTheTextInAnyCase) {
    const Outcome outcome = RunCli({"symbols", Fixture("variables"), "--filter", "PID.K"});
    ASSERT_EQ(outcome.exitCode, 0);
    QStringList names;
    for (const QString& line : Lines(outcome.out)) {
        names.append(line.section(u'\t', 0, 0));
    }
    // The whole list is compared, which checks both the order, kp before ki, and that nothing else
    // matched.
    EXPECT_EQ(names, (QStringList{"state.pid.kp", "state.pid.ki"}));
}

TEST(CliSymbols, ABadFileFailsWithItsMessage) {
    QTemporaryDir folder;
    const QString text = folder.filePath("notes.elf");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an ELF file\n");
    file.close();
    struct Case {
        QString path;
        QString message;
    };
    // An ELF path holding text, a stripped fixture and a directory. Each must exit with 1, print
    // nothing on stdout and name the path in its message.
    const Case cases[] = {
        {text, "Not an ELF file: " + text},
        {Fixture("variables_stripped"),
         "No symbols in " + Fixture("variables_stripped") + ": the file is stripped"},
        {folder.path(), "Not a regular file: " + folder.path()},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunCli({"symbols", c.path});
        EXPECT_EQ(outcome.exitCode, 1) << c.path.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(QString::fromLocal8Bit(outcome.err).contains(c.message))
            << outcome.err.toStdString();
    }
}

TEST(CliSymbols, CapturesVariablesByName) {
    QTemporaryDir folder;
    const QString out = folder.filePath("run.dat");
    // Four entries: a name with a space after the comma, a name, an empty entry and a hex address.
    // The empty entry leaves CH3 disabled at address 0, as the info checks below expect.
    const Outcome outcome =
        RunCli({"capture", "--port", "DEMO", "--baud", "625000", "--elf", Fixture("demo_map"),
                "--addr", "counter, sine,,20000004", "--frames", "200", "--out", out});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // Channel 1 is counter, so the continuity check applies to it.
    ExpectContinuousCounter(ReadChannel1(out));
    const QByteArray info = RunCli({"info", out}).out;
    EXPECT_TRUE(info.contains("CH1: title \"CH1\"  address 20000008  enabled")) << info.data();
    EXPECT_TRUE(info.contains("address 20000000  enabled")) << info.data();
    EXPECT_TRUE(info.contains("CH3: title \"CH3\"  address 00000000  disabled")) << info.data();
    EXPECT_TRUE(info.contains("address 20000004  enabled")) << info.data();
}

// "adc" reads as hex too; the file's variable of that name wins, and the hex reading is left
// for text the file does not name ("ADC": names are case-sensitive).
TEST(CliSymbols, ANameTheFileHasWinsOverTheSameTextReadAsHex) {
    const QString elf = Fixture("variables");
    const QByteArray listing = RunCli({"symbols", elf, "--filter", "adc"}).out;
    // adc's address is taken from the tool's own listing rather than written into the test.
    const QString adcAddress =
        Lines(listing).filter(QRegularExpression("^adc\t")).front().section(u'\t', 1, 1);
    QTemporaryDir folder;
    const QString out = folder.filePath("run.dat");
    const Outcome outcome = RunCli({"capture", "--port", "DEMO", "--baud", "625000", "--elf", elf,
                                    "--addr", "adc,ADC", "--frames", "5", "--out", out});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QByteArray info = RunCli({"info", out}).out;
    EXPECT_TRUE(info.contains(("CH1: title \"CH1\"  address " + adcAddress).toLatin1()))
        << info.data();
    // "ADC" names no variable, so it is read as hex 0xADC and printed as 00000ADC.
    EXPECT_TRUE(info.contains("CH2: title \"CH2\"  address 00000ADC")) << info.data();
}

TEST(CliSymbols, UnknownOrAmbiguousNamesAreUsageErrorsAndCaptureNothing) {
    QTemporaryDir folder;
    const QString out = folder.filePath("run.dat");
    struct Case {
        QString elf;
        QString addresses;
        int exitCode;
        QString message;
    };
    // A misspelling gets a closest-name suggestion, a name shared by two variables asks for the
    // address, and a stripped file fails as an unusable file with exit 1.
    const Case cases[] = {
        {Fixture("demo_map"), "sine,sqare", 2,
         "CH2: no variable 'sqare' in the ELF file; closest: square, "},
        {Fixture("variables"), "flags", 2, "CH1: 'flags' names 2 variables; give the address"},
        {Fixture("variables_stripped"), "sine", 1,
         "No symbols in " + Fixture("variables_stripped")},
    };
    for (const Case& c : cases) {
        const Outcome outcome = RunCli({"capture", "--port", "DEMO", "--elf", c.elf, "--addr",
                                        c.addresses, "--frames", "5", "--out", out});
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.addresses.toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(outcome.err).contains(c.message))
            << outcome.err.toStdString();
        // All cases share one folder, and each must leave it empty.
        EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
    }
}

// Every name the Variables view offers works in --addr and reads what the view's channel reads;
// a whole 4-byte name reads its low half and a bit-field its word, and each says so.
TEST(CliSymbols, AddrTakesTheNamesOfTheVariablesView) {
    struct Case {
        const char* fixture;
        QString entries;
        QStringList addressesOf;  // names whose `symbols` address each channel must get
        QStringList offsets;      // added to that address
        QStringList notes;
    };
    // Each row gives the names whose listed address each channel must get, and the offset added to
    // it. position:hi lies 2 bytes above position, and bf.c takes the address of bf's word.
    const Case cases[] = {
        {"variables",
         "position:hi,position,temperature",
         {"position", "position", "temperature"},
         {"2", "0", "0"},
         {"CH2: position is 4 bytes; the channel reads its low 16 bits (position:lo), "
          "position:hi names the high 16 bits"}},
        {"hard_cases",
         "plain,bf.c",
         {"plain", "bf"},
         {"0", "0"},
         {"CH2: bf.c is bits 8..15 of the word at "}},
        {"cpp_names",
         "motor::speed,Ctl::gain,Buf<4>::data[3]",
         {"motor::speed", "Ctl::gain", "Buf<4>::data[3]"},
         {"0", "0", "0"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries.toStdString());
        const QString elf = Fixture(c.fixture);
        const QStringList listing = Lines(RunCli({"symbols", elf}).out);
        QTemporaryDir folder;
        const QString out = folder.filePath("run.dat");
        const Outcome outcome = RunCli({"capture", "--port", "DEMO", "--baud", "625000", "--elf",
                                        elf, "--addr", c.entries, "--frames", "5", "--out", out});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        const QByteArray info = RunCli({"info", out}).out;
        for (qsizetype i = 0; i < c.addressesOf.size(); ++i) {
            // Escaping matters because names hold regex characters such as <, [ and :. The ^ and
            // trailing tab make the match exact, so "position" does not also match a longer name.
            const QStringList row = listing.filter(
                QRegularExpression("^" + QRegularExpression::escape(c.addressesOf[i]) + "\t"));
            ASSERT_EQ(row.size(), 1) << c.addressesOf[i].toStdString();
            // The listed address is hex and the offset decimal. For position:hi, a listed 00404068
            // plus 2 gives 0x40406A.
            const std::uint32_t address =
                row.front().section(u'\t', 1, 1).toUInt(nullptr, 16) + c.offsets[i].toUInt();
            // Builds the expected address as eight uppercase hex digits with leading zeros. For
            // example, 0x40406A becomes "0040406A".
            const QString expected =
                QStringLiteral("CH%1: title \"CH%1\"  address %2")
                    .arg(i + 1)
                    .arg(QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper());
            EXPECT_TRUE(info.contains(expected.toLatin1())) << expected.toStdString() << "\n"
                                                            << info.data();
        }
        for (const QString& note : c.notes) {
            EXPECT_TRUE(QString::fromLocal8Bit(outcome.err).contains(note))
                << outcome.err.toStdString();
        }
    }
}

// The CLI refuses what the window refuses, with the window's reason; nothing is captured.
TEST(CliSymbols, AddrRefusesWhatTheWindowRefuses) {
    QTemporaryDir folder;
    const QString out = folder.filePath("run.dat");
    const std::pair<const char*, QString> cases[] = {
        {"variables", "CH1: voltage is a float (4 bytes)"},
        {"hard_cases", "CH1: across.high is a bit-field of 8 bits that crosses the boundary"},
    };
    for (const auto& [fixture, message] : cases) {
        // The name is the message's second word: "voltage", or "across.high".
        const QString name = message.section(u' ', 1, 1);
        const Outcome outcome = RunCli({"capture", "--port", "DEMO", "--elf", Fixture(fixture),
                                        "--addr", name, "--frames", "5", "--out", out});
        EXPECT_EQ(outcome.exitCode, 2) << name.toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(outcome.err).contains(message))
            << outcome.err.toStdString();
        EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
    }
}

// A variable after one too large to list is found all the same.
TEST(CliSymbols, AVariableAfterAHugeArrayIsListedAndFound) {
    // The hard_cases fixture's cube is too large to list whole. The tool warns on stderr, and
    // plain, which follows it, is still listed.
    const Outcome listing = RunCli({"symbols", Fixture("hard_cases"), "--filter", "plain"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    EXPECT_EQ(Lines(listing.out).filter(QRegularExpression("^plain\t")).size(), 1);
    EXPECT_TRUE(
        QString::fromLocal8Bit(listing.err).contains("Not every member and element of cube"))
        << listing.err.toStdString();
}

}  // namespace
}  // namespace tracelet::cli
