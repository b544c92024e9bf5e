#include "CliProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet::cli {
namespace {

QString Fixture(const char* name) {
    return QStringLiteral(TRACELET_SYMBOL_FIXTURES "/") + name;
}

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
    const QStringList columns = sine.front().split(u'\t');
    ASSERT_EQ(columns.size(), 5) << sine.front().toStdString();
    EXPECT_EQ(columns[1], "20000000");
    EXPECT_EQ(columns[2], "2");
    EXPECT_EQ(columns[3], "int16_t");
    EXPECT_TRUE(columns[4].endsWith("demo_memory_map.c:8")) << columns[4].toStdString();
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
    const Outcome outcome =
        RunCli({"capture", "--port", "DEMO", "--baud", "625000", "--elf", Fixture("demo_map"),
                "--addr", "counter, sine,,20000004", "--frames", "200", "--out", out});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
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
        EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
    }
}

}  // namespace
}  // namespace tracelet::cli
