/*
 * Checks the terminal's settings file from outside, through save and load. An unused terminal
 * writes nothing. A used one comes back unchanged, and each malformed entry falls back on its own
 * default. The file tracelet.ini is shared with the measuring settings, and each writer must keep
 * the other's groups whatever the order of saves. A save stopped by a file size limit must leave
 * the earlier file as it was, with no second file beside it.
 */
#include "terminal/TerminalSettings.h"

#include "FileSizeLimit.h"
#include "files/MeasureSettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

// A file that can't be opened reads as empty, so an empty result means either an empty file or no
// file at all.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT only returns from this helper, so a failed open still lets the calling test run on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Changes every kind of setting so that a round trip that loses any one of them shows up.
TerminalSettings Used() {
    TerminalSettings settings;
    settings.lineEnding = LineEnding::Cr;
    settings.dumpView = true;
    settings.timestamps = true;
    // Texts that the INI format would otherwise take apart: quotes, backslashes, separators,
    // control characters followed by hexadecimal digits, a leading '@', Latin-1.
    settings.history = {
        {QStringLiteral("AT+X=\"a,b;c\"\\\n"), SendFormat::Text, false},
        {QStringLiteral("\x1b[0m\x01"
                        "Ab\t"),
         SendFormat::Text, true},
        {QStringLiteral("@Variant(x)"), SendFormat::Text, false},
        {QStringLiteral("01 03 00 00 00 0A"), SendFormat::Hex, true},
        {QStringLiteral("caf\u00e9 \u00a0"), SendFormat::Text, false},
    };
    // A defined periodic hex macro with CRC; it is stored at index 0.
    settings.macros[0] = {QStringLiteral("Ping"), QStringLiteral("01 02"), SendFormat::Hex, true,
                          100};
    // A macro with content but no name must still round-trip, and must not be treated as
    // undefined.
    settings.macros[5] = {QString(), QStringLiteral("AT\n"), SendFormat::Text, false, 0};
    return settings;
}

TEST(TerminalSettingsTest, RoundTripAndDefaultsForMissingOrBadEntries) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    EXPECT_EQ(LoadTerminalSettings(path), TerminalSettings{}) << "no file: the plain terminal";
    // The default settings must save without error while leaving the file empty or absent.
    ASSERT_TRUE(SaveTerminalSettings(path, TerminalSettings{}));
    EXPECT_TRUE(ReadAll(path).isEmpty()) << "nothing used: nothing written";

    const TerminalSettings used = Used();
    ASSERT_TRUE(SaveTerminalSettings(path, used));
    EXPECT_EQ(LoadTerminalSettings(path), used);

    // Each group holds one kind of defect: an unknown format, an empty entry, bad hex, a
    // hex-looking or too-large period, and a word that is not a boolean.
    WriteAll(path,
             "[Terminal]\nLineEnding=CRLF\nDumpView=yes\nTimestamps=true\n"
             "[TerminalHistory]\nEntry1=\"01\"\nEntry1Format=Binary\nEntry2=\"02\"\n"
             "Entry2Format=Hex\nEntry3=\"\"\nEntry3Format=Hex\n"
             "[TerminalMacro1]\nContent=\"zz\"\nFormat=Hex\n"
             "[TerminalMacro2]\nContent=\"01\"\nFormat=Hex\nPeriodMs=0x10\n"
             "[TerminalMacro3]\nContent=\"01\"\nFormat=Hex\nPeriodMs=9001\n"
             "[TerminalMacro4]\nName=\"ok\"\nContent=\"AT\"\nFormat=Text\nCrc=maybe\n");
    // The file's macro groups count from 1 and the array from 0, so TerminalMacro4 lands in
    // macros[3]. Its bad Crc keeps the default false, but the macro itself stays defined.
    const TerminalSettings bad = LoadTerminalSettings(path);
    TerminalSettings expected;
    expected.timestamps = true;
    // Of the three history entries, only Entry2 survives; Entry1 has an unknown format and Entry3
    // is empty.
    expected.history = {{QStringLiteral("02"), SendFormat::Hex, false}};
    expected.macros[3] = {QStringLiteral("ok"), QStringLiteral("AT"), SendFormat::Text, false, 0};
    EXPECT_EQ(bad, expected) << "each bad entry keeps its default alone; bad macros stay undefined";
}

// tracelet.ini has two writers: the terminal (when its window closes) and the measuring
// settings (at program close). Whatever the order, each keeps the other's groups.
TEST(TerminalSettingsTest, SharesTheFileWithTheMeasuringSettings) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    MeasureSettings measure;
    measure.TimeAxis = true;
    measure.Trigger.Level = 2.5;
    measure.Scalings[1].Unit = QStringLiteral("V");
    // The measuring settings are written first, and the terminal save that follows has to merge
    // into them.
    ASSERT_TRUE(SaveMeasureSettings(path, measure));
    const TerminalSettings terminal = Used();
    ASSERT_TRUE(SaveTerminalSettings(path, terminal));
    EXPECT_EQ(LoadMeasureSettings(path), measure);
    EXPECT_EQ(LoadTerminalSettings(path), terminal);

    // A measuring save keeps the terminal's groups where they are, and drops its own stale ones.
    MeasureSettings changed;
    changed.Scalings[0].Unit = QStringLiteral("A");
    // The changed settings have no trigger set, so this save must drop the [Trigger] group written
    // before.
    ASSERT_TRUE(SaveMeasureSettings(path, changed));
    EXPECT_EQ(LoadMeasureSettings(path), changed);
    EXPECT_EQ(LoadTerminalSettings(path), terminal);
    EXPECT_FALSE(ReadAll(path).contains("[Trigger]"));
    const QByteArray afterMeasure = ReadAll(path);
    // Saving the same settings a second time must give byte-for-byte the same file.
    ASSERT_TRUE(SaveMeasureSettings(path, changed));
    EXPECT_EQ(ReadAll(path), afterMeasure) << "saving the same twice gives the same file";

    // The terminal back to its defaults removes its groups and nothing else.
    ASSERT_TRUE(SaveTerminalSettings(path, TerminalSettings{}));
    EXPECT_EQ(LoadTerminalSettings(path), TerminalSettings{});
    EXPECT_EQ(LoadMeasureSettings(path), changed);
    EXPECT_FALSE(ReadAll(path).contains("[Terminal"));
}

TEST(TerminalSettingsTest, ShortWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    MeasureSettings measure;
    measure.TimeAxis = true;
    ASSERT_TRUE(SaveMeasureSettings(path, measure));
    const QByteArray before = ReadAll(path);
    {
        // The limit lets the file grow only 20 bytes past the measuring-only file, which is too
        // small for the terminal groups, so the write fails. The limit ends with the block, before
        // the file is read back.
        testing::FileSizeLimit limit(static_cast<rlim_t>(before.size() + 20));
        const SaveResult saved = SaveTerminalSettings(path, Used());
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.ErrorText,
                  QStringLiteral("Can't write file ") + path + QStringLiteral(": File too large"));
    }
    EXPECT_EQ(ReadAll(path), before);
    // A failed save must leave no other file in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tracelet.ini"});
}

}  // namespace
}  // namespace tracelet
