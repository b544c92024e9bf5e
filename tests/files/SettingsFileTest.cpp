/*
 * Checks the 140-byte binary settings file. It holds a 4-byte length field, four 20-byte channel
 * titles from offset 4, the enable flags from offset 100, and the port values from offset 116 up
 * to the link mode at offset 136. An optional zero-terminated UTF-8 device path can follow them.
 * Files are made with SaveSettingsFile or written raw through the fixture's LoadBytes, then read
 * back with LoadSettingsFile. A length field that disagrees with the file refuses the whole file,
 * while a bad tail costs only the device path.
 */
#include "files/SettingsFile.h"

#include "FileTestHelpers.h"
#include "files/FileBytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tracelet {
namespace {

// Every field is away from its default, with values the file must carry without judging them: an
// all-ones address, enable flags of 5 and -1, link mode 7, a non-ASCII title and an empty one. The
// device path stays empty, so the encoding stays at 140 bytes.
StoredSettings SampleSettings() {
    StoredSettings settings;
    settings.Channels[0] = {0xFFFFFFFF, 1, QStringLiteral("ABCDEFGHIJKLMNOPQRS")};  // 19 characters
    settings.Channels[1] = {0x00008000, 0, QStringLiteral("\u00e9t\u00e9")};
    settings.Channels[2] = {0x20000004, 5, QStringLiteral("saw")};
    settings.Channels[3] = {0x12345678, -1, QString()};
    settings.Port = {12, 625000, 7, 2, 1, {}};
    settings.Mode = static_cast<LinkMode>(7);
    return settings;
}

// Overwrites only the leading length field, to build files whose stated length disagrees with or
// matches a cut-down body; for example, WithLength(good.left(139), 139) is self-consistent yet
// must still be refused.
QByteArray WithLength(QByteArray bytes, std::uint32_t length) {
    QByteArray field;
    AppendU32(field, length);
    bytes.replace(0, 4, field);
    return bytes;
}

class SettingsFileTest : public ::testing::Test {
  protected:
    SettingsLoadResult LoadBytes(const QByteArray& bytes) {
        WriteWholeFile(path_, bytes);
        return LoadSettingsFile(path_);
    }

    QTemporaryDir dir_;
    // Declared after dir_, so dir_ is constructed first; every test in the fixture reads and
    // writes this one file.
    QString path_ = dir_.filePath("config.dat");
};

TEST_F(SettingsFileTest, BuiltInValuesMakeThe140ByteFirstStartFile) {
    const StoredSettings defaults;
    ASSERT_TRUE(SaveSettingsFile(path_, defaults));
    const QByteArray bytes = ReadWholeFile(path_);

    ASSERT_EQ(bytes.size(), 140);
    // The length field holds 140, low byte first.
    EXPECT_EQ(bytes.left(4), QByteArray("\x8C\0\0\0", 4));
    EXPECT_EQ(bytes.mid(4, 20), QByteArray("CH1") + QByteArray(17, '\0'));
    EXPECT_EQ(ReadI32(bytes, 100), 1);                // enabled 1
    EXPECT_EQ(ReadI32(bytes, 116), 1);                // COM1
    EXPECT_EQ(ReadI32(bytes, 120), 9600);             // baud
    EXPECT_EQ(ReadI32(bytes, 124), 8);                // data bits
    EXPECT_EQ(bytes.mid(128), QByteArray(12, '\0'));  // no parity, one stop bit, checksum

    const SettingsLoadResult loaded = LoadSettingsFile(path_);
    EXPECT_EQ(loaded.Outcome, SettingsLoadOutcome::Loaded);
    EXPECT_EQ(loaded.Settings, defaults);
}

TEST_F(SettingsFileTest, RoundTripKeepsEveryValueAsHeld) {
    const StoredSettings settings = SampleSettings();
    ASSERT_TRUE(SaveSettingsFile(path_, settings));
    const QByteArray bytes = ReadWholeFile(path_);
    EXPECT_EQ(ReadI32(bytes, 108), 5);  // an enable flag of 5 is written as held
    EXPECT_EQ(ReadI32(bytes, 136), 7);  // so is link mode 7

    const SettingsLoadResult loaded = LoadSettingsFile(path_);
    ASSERT_EQ(loaded.Outcome, SettingsLoadOutcome::Loaded);
    EXPECT_EQ(loaded.Settings, settings);
    EXPECT_EQ(static_cast<std::int32_t>(loaded.Settings.Mode), 7);
    // IsCrc16 accepts the unnamed mode 7, yet the loaded value itself stays 7.
    EXPECT_TRUE(IsCrc16(loaded.Settings.Mode));
    EXPECT_EQ(loaded.Settings.Channels[2].Enabled, 5);
}

// The length field must equal the file's size, and the file must hold the whole 140-byte head;
// each case breaks one rule, and an Invalid result carries only the built-in defaults.
TEST_F(SettingsFileTest, BadLengthsAreInvalidAndUseNothing) {
    const QByteArray good = EncodeSettingsFile(SampleSettings());
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", QByteArray("\x03\0\0", 3)},
        {"141 bytes saying 140", good + QByteArray(1, '\0')},
        {"140 bytes saying 141", WithLength(good, 141)},
        {"under 140 bytes with a matching length", WithLength(good.left(139), 139)},
        {"four bytes with a matching length", WithLength(good.left(4), 4)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const SettingsLoadResult result = LoadBytes(testCase.bytes);
        EXPECT_EQ(result.Outcome, SettingsLoadOutcome::Invalid);
        EXPECT_EQ(result.Settings, StoredSettings{});
    }
}

TEST_F(SettingsFileTest, MissingOrNoRegularFileGivesTheBuiltInValues) {
    const QString pipe = dir_.filePath("pipe.dat");
    // Opening a FIFO for reading waits for a writer, so this loop finishing shows the load does
    // not wait on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // A missing file, a directory and the FIFO all give Missing, not Invalid.
    for (const QString& path : {path_, dir_.path(), pipe}) {
        SCOPED_TRACE(path.toStdString());
        const SettingsLoadResult result = LoadSettingsFile(path);
        EXPECT_EQ(result.Outcome, SettingsLoadOutcome::Missing);
        EXPECT_EQ(result.Settings, StoredSettings{});
    }
}

TEST_F(SettingsFileTest, TitleFieldsEndAtTheirFirstZeroByte) {
    QByteArray bytes = EncodeSettingsFile(StoredSettings{});
    // Only bytes before the first zero count, so the first field reads "AB". A field with no zero
    // reads all 20 bytes, an all-zero field reads empty, and the untouched fourth field keeps the
    // encoded default "CH4".
    bytes.replace(4, 20, QByteArray("AB\0XYZ\x01\x02", 8) + QByteArray(12, 'Q'));
    bytes.replace(24, 20, QByteArray("ABCDEFGHIJKLMNOPQRST"));  // no terminator at all
    bytes.replace(44, 20, QByteArray(20, '\0'));

    const SettingsLoadResult loaded = LoadBytes(bytes);
    ASSERT_EQ(loaded.Outcome, SettingsLoadOutcome::Loaded);
    EXPECT_EQ(loaded.Settings.Channels[0].Title, "AB");
    EXPECT_EQ(loaded.Settings.Channels[1].Title, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(loaded.Settings.Channels[2].Title, "");
    EXPECT_EQ(loaded.Settings.Channels[3].Title, "CH4");
}

TEST_F(SettingsFileTest, DevicePathTravelsInTheTail) {
    for (const QString& devicePath : {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("DEMO"),
                                      QStringLiteral("/dev/k\u00fc\u20ac")}) {
        SCOPED_TRACE(devicePath.toStdString());
        StoredSettings settings = SampleSettings();
        settings.Port.DevicePath = devicePath;
        ASSERT_TRUE(SaveSettingsFile(path_, settings));
        const QByteArray bytes = ReadWholeFile(path_);
        const QByteArray tail = devicePath.toUtf8() + QByteArray(1, '\0');
        // The tail is the UTF-8 path plus one zero byte: "/dev/kü€" is 6 + 2 + 3 bytes and the
        // zero, so the file has 152 bytes and its length field says so.
        EXPECT_EQ(bytes.size(), 140 + tail.size());
        EXPECT_EQ(ReadU32(bytes, 0), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_EQ(bytes.mid(140), tail);

        const SettingsLoadResult loaded = LoadSettingsFile(path_);
        ASSERT_EQ(loaded.Outcome, SettingsLoadOutcome::Loaded);
        EXPECT_EQ(loaded.Settings, settings);
    }
}

// The terminator must be the tail's last byte and the path must be valid UTF-8 under 4096 bytes.
// So "/dev", a zero, "tty" and a zero is dropped rather than read as "/dev", and the head's values
// still load.
TEST_F(SettingsFileTest, BadTailIsIgnoredAndTheRestLoads) {
    const QByteArray head = EncodeSettingsFile(SampleSettings());
    const struct {
        const char* name;
        QByteArray tail;
    } cases[] = {
        {"no terminator", "/dev/ttyS0"},
        {"invalid UTF-8", QByteArray("/dev/\xFF\xFE", 7) + QByteArray(1, '\0')},
        {"overlong encoding", QByteArray("/dev/\xC0\xAF", 7) + QByteArray(1, '\0')},
        {"sequence cut off", QByteArray("/dev/\xE2\x82", 7) + QByteArray(1, '\0')},
        {"zero byte inside", QByteArray("/dev\0tty", 8) + QByteArray(1, '\0')},
        {"longer than 4096 bytes", QByteArray(4096, 'a') + QByteArray(1, '\0')},
        {"far longer than 4096 bytes", QByteArray(100000, 'a') + QByteArray(1, '\0')},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QByteArray bytes = head + testCase.tail;
        const SettingsLoadResult loaded =
            LoadBytes(WithLength(bytes, static_cast<std::uint32_t>(bytes.size())));
        ASSERT_EQ(loaded.Outcome, SettingsLoadOutcome::Loaded);
        EXPECT_EQ(loaded.Settings, SampleSettings());  // DevicePath stays empty
    }

    // The longest tail that is still taken: 4095 bytes of path and the terminator.
    const QByteArray longest = head + QByteArray(4095, 'a') + QByteArray(1, '\0');
    // One path byte more, as in the 4096-byte case above, drops the path.
    const SettingsLoadResult loaded =
        LoadBytes(WithLength(longest, static_cast<std::uint32_t>(longest.size())));
    EXPECT_EQ(loaded.Settings.Port.DevicePath, QString(4095, QLatin1Char('a')));
}

// The encoder leaves out a path that a load would drop, one too long or one holding a NUL, so the
// file is the bare 140-byte head.
TEST_F(SettingsFileTest, PathThatNoReaderWouldTakeIsNotWritten) {
    StoredSettings settings;
    settings.Port.DevicePath = QString(5000, QLatin1Char('a'));
    EXPECT_EQ(EncodeSettingsFile(settings).size(), 140);
    settings.Port.DevicePath = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(EncodeSettingsFile(settings).size(), 140);
}

// Both failed saves report the target path and the system's reason, and the file already at path_
// keeps its bytes.
TEST_F(SettingsFileTest, FailedSaveIsReportedAndTheOldFileStays) {
    ASSERT_TRUE(SaveSettingsFile(path_, StoredSettings{}));
    const QByteArray before = ReadWholeFile(path_);

    const SaveResult intoDirectory = SaveSettingsFile(dir_.path(), SampleSettings());
    const QString missingFolder = dir_.filePath("gone/config.dat");
    const SaveResult intoMissingFolder = SaveSettingsFile(missingFolder, SampleSettings());

    EXPECT_FALSE(intoDirectory);
    EXPECT_EQ(intoDirectory.ErrorText, "Can't write file " + dir_.path() + ": Is a directory");
    EXPECT_FALSE(intoMissingFolder);
    EXPECT_EQ(intoMissingFolder.ErrorText,
              "Can't write file " + missingFolder + ": No such file or directory");
    EXPECT_EQ(ReadWholeFile(path_), before);
}

}  // namespace
}  // namespace tracelet
