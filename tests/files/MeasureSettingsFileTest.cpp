/*
 * Tests LoadMeasureSettings and SaveMeasureSettings on a tracelet.ini file. It covers a round trip
 * of every group, defaults for missing or unreadable entries, and refusal lines for senseless
 * values and bad derived channels. It also covers a named pipe at the path, a write cut short, and
 * keeping groups the settings do not own. Load returns default settings when no file exists and
 * can add refusal lines to an optional list. Save returns a SaveResult whose ErrorText says why it
 * failed.
 */
#include "files/MeasureSettingsFile.h"

#include "FileSizeLimit.h"
#include "FileTestHelpers.h"
#include "PipeOpenWatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracelet {
namespace {

TEST(MeasureSettingsTest, RoundTripAndDefaultsForMissingOrBadEntries) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    // With no file at all, load gives the plain default settings.
    EXPECT_EQ(LoadMeasureSettings(path), MeasureSettings{}) << "no file: the plain program";
    // Saving the defaults must leave every optional section out; the text is checked below.
    ASSERT_TRUE(SaveMeasureSettings(path, MeasureSettings{}));
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray plainText = plain.readAll();
    EXPECT_FALSE(plainText.contains("[Variables]")) << "no ELF file used: no section";
    EXPECT_FALSE(plainText.contains("[Trigger]")) << "trigger never set up: no section";
    EXPECT_FALSE(plainText.contains("[Target]")) << "target features never on: no section";
    EXPECT_FALSE(plainText.contains("[Derived]")) << "no derived channel: no section";
    EXPECT_FALSE(plainText.contains("[Spectrum]")) << "spectrum dock untouched: no section";
    EXPECT_FALSE(plainText.contains("[XY]")) << "XY view never changed: no section";
    plain.close();

    MeasureSettings settings;
    // Non-ASCII units must survive the text format unchanged, as must a unit with quotes,
    // backslashes, separators and outer spaces. That includes the literal characters \x41, which
    // must not be read back as an escape.
    settings.Scalings[1] = {false, 12, -2.5, 1e6, QStringLiteral("\u00b0C \u03a9")};
    settings.Scalings[2] = {true, 0, 0.1, -1.0 / 3.0, QStringLiteral(" a\"b\\c,d;e=f\\x41 ")};
    // Shift 8 plus width 5 ends at bit 13, inside a 16-bit word; the bad file below uses shift 12
    // and width 8, ending at bit 20, and is refused.
    settings.Scalings[3].BitShift = 8;  // a bit-field: bits 8..12
    settings.Scalings[3].BitWidth = 5;
    settings.TimeAxis = true;
    settings.UserPeriodSeconds = 125e-6;
    settings.Variables.ElfPath = QStringLiteral("/home/me/fw \"v2\"/motor.elf");
    settings.Variables.ChannelNames[1] = QStringLiteral("motor.speed");
    settings.Variables.ChannelNames[3] = QStringLiteral("adc[3]");
    settings.Trigger = {6,  // D3
                        TriggerEdge::Either,
                        -0.125,
                        0.02,
                        12.5,
                        TriggerMode::Single,
                        TriggerOrigin::TargetRecorder,
                        {4096, 65535, true}};
    // Target features on, plus the derived, spectrum and XY values below, make their sections
    // appear so that they round trip.
    settings.Target.Features = true;
    settings.Derived[0].Kind = DerivedKind::WordPair;
    settings.Derived[0].FirstChannel = 2;
    settings.Derived[0].Type = PairType::Float32;
    settings.Derived[0].HighWordFirst = true;
    settings.Derived[0].Title = QStringLiteral("demo \"sweep\"");
    settings.Derived[0].Rgb = 0x12AB9F;
    settings.Derived[2].Kind = DerivedKind::Expression;
    settings.Derived[2].Expression = QStringLiteral("max(CH1, D1) / 2 + (CH2 == 3)");
    settings.Derived[2].Unit = QStringLiteral("\u00b0C");
    // Derived index 3 has a title but no kind, and the title must still round trip.
    settings.Derived[3].Title = QStringLiteral("kept while off");
    settings.Spectrum = {5, SpectrumWindow::FlatTop, SpectrumAmplitude::Rms, SpectrumScale::Linear};
    settings.Xy = {5, 0, 123456, true};
    ASSERT_TRUE(SaveMeasureSettings(path, settings));
    // Whole-struct equality, so any field dropped or changed by save or load fails here.
    EXPECT_EQ(LoadMeasureSettings(path), settings);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Mixes bad values with readable neighbours. Fraction bits 40, a NaN or "abc" gain, period -1
    // and Axis "maybe" fall back, as do trigger channel 9, edge Up, percent 101 and divider 65536.
    // Level 2.5, Mode Normal, RecorderMode Normal, Unit V and Amplitude RMS are kept.
    file.write(
        "[Channel1]\nFractionBits=40\nGain=2\n[Channel2]\nGain=nan\n"
        "[Channel3]\nGain=abc\nUnit=V\n[Channel4]\nBitShift=12\nBitWidth=8\n[Time]\nPeriodSeconds=-"
        "1\nAxis=maybe\n"
        "[Trigger]\nChannel=9\nEdge=Up\nLevel=2.5\nHysteresis=-1\nPrePercent=101\nMode=Normal\n"
        "Origin=Elsewhere\nRecorderSamples=0\nRecorderDivider=65536\nRecorderMode=Normal\n"
        "[Target]\nFeatures=yes\n"
        "[Spectrum]\nChannel=0\nWindow=Kaiser\nAmplitude=RMS\nScale=log\n"
        "[XY]\nXChannel=0\nYChannel=3\nPoints=1\nEqualScales=1\n");
    file.close();
    const MeasureSettings bad = LoadMeasureSettings(path);
    // Fraction bits out of range drop the whole CH1 group, its readable Gain=2 included.
    EXPECT_EQ(bad.Scalings[0], ChannelScaling{}) << "fraction bits out of range: channel ignored";
    EXPECT_EQ(bad.Scalings[1], ChannelScaling{});
    // Unlike CH1, an unreadable gain here falls back alone and the group's Unit V is kept.
    EXPECT_EQ(bad.Scalings[2].Gain, 1.0) << "an unreadable gain keeps its default";
    EXPECT_EQ(bad.Scalings[2].Unit, "V");
    EXPECT_EQ(bad.Scalings[3], ChannelScaling{}) << "a bit-field past the word: channel ignored";
    EXPECT_FALSE(bad.UserPeriodSeconds);
    EXPECT_FALSE(bad.TimeAxis);
    TriggerSettings trigger;
    trigger.Level = 2.5;
    trigger.Mode = TriggerMode::Normal;
    trigger.Recorder.Normal = true;
    // Only Level, Mode and the recorder's Normal flag differ from the defaults; every other
    // trigger entry in the file reverted.
    EXPECT_EQ(bad.Trigger, trigger) << "each bad trigger entry keeps its default alone";
    EXPECT_FALSE(bad.Target.Features) << "an unreadable flag keeps the plain link";
    SpectrumSettings spectrum;
    spectrum.Amplitude = SpectrumAmplitude::Rms;
    EXPECT_EQ(bad.Spectrum, spectrum) << "each bad spectrum entry keeps its default alone";
    EXPECT_EQ(bad.Xy, (XySettings{0, 2, 2000, false})) << "each bad XY entry keeps its default";
}

// Values outside any sense are refused one by one, each with a line that says so; sensible
// neighbours stay.
TEST(MeasureSettingsTest, SenselessValuesAreRefusedWithALine) {
    // These cases give the limits. Gain 0 and -0.0 are refused while -1e-300 is accepted, so only
    // a zero gain is refused, whatever its sign. Periods of 1e-9 and 3600 s are accepted, while
    // 5e-12 and 3601 s are refused. Fraction bits 17 are refused, where 12 round trip above.
    const struct {
        const char* text;
        const char* refusedLine;  // nothing: accepted
    } cases[] = {
        {"[Channel2]\nGain=0\n", "CH2's scaling"},
        {"[Channel2]\nGain=-0.0\n", "CH2's scaling"},
        {"[Channel4]\nFractionBits=17\n", "CH4's scaling"},
        {"[Time]\nPeriodSeconds=5e-12\n", "The sample period 5e-12 s"},
        {"[Time]\nPeriodSeconds=3601\n", "The sample period 3601 s"},
        {"[Time]\nPeriodSeconds=abc\n", "The sample period abc s"},
        {"[Time]\nPeriodSeconds=1e-9\n", nullptr},
        {"[Time]\nPeriodSeconds=3600\n", nullptr},
        {"[Channel1]\nGain=-1e-300\n", nullptr},
    };
    // Each case writes its own file in a fresh folder, so no refusal carries over between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QTemporaryDir dir;
        const QString path = dir.filePath("tracelet.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        file.close();
        QStringList refused;
        const MeasureSettings settings = LoadMeasureSettings(path, &refused);
        if (c.refusedLine == nullptr) {
            EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
            continue;
        }
        // Exactly one line per refused value; only its start is fixed, and the rest may vary.
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].startsWith(QString::fromLatin1(c.refusedLine)))
            << refused[0].toStdString();
        // A refused value leaves the scalings and the period at their defaults.
        EXPECT_EQ(settings.Scalings, MeasureSettings{}.Scalings);
        EXPECT_FALSE(settings.UserPeriodSeconds);
    }
}

// A derived channel with an entry that does not read is off, with a line that says why; the other
// channels load.
TEST(MeasureSettingsTest, BadDerivedChannelsReadAsOff) {
    // D1 is always a valid expression, so every case also checks that one bad D2 does not disturb
    // D1.
    const struct {
        const char* entries;  // of D2, after D1 (a good expression)
        const char* refused;  // nothing: D2 loads
    } cases[] = {
        {"D2Kind=Expression\nD2Expression=\"D1 * 2\"\n", nullptr},
        {"D2Kind=WordPair\nD2Pair=3\nD2Type=uint32\nD2Order=HighWordFirst\n", nullptr},
        {"D2Kind=Wave\n", "D2 in %1 was refused (D2Kind does not read); D2 is off."},
        {"D2Kind=WordPair\nD2Pair=4\nD2Type=int32\nD2Order=LowWordFirst\n",
         "D2 in %1 was refused (D2Pair does not read); D2 is off."},
        {"D2Kind=WordPair\nD2Pair=1\nD2Type=int64\nD2Order=LowWordFirst\n",
         "D2 in %1 was refused (D2Type does not read); D2 is off."},
        {"D2Kind=WordPair\nD2Pair=1\nD2Type=int32\n",
         "D2 in %1 was refused (D2Order does not read); D2 is off."},
        {"D2Kind=Expression\nD2Expression=\"D1 +\"\nD2Colour=#00FF00\n",
         "D2 in %1 was refused (Unexpected end of expression at position 5); D2 is off."},
        {"D2Kind=Expression\nD2Expression=\"D3\"\n",
         "D2 in %1 was refused (Unexpected token \"D3\" at position 1); D2 is off."},
        {"D2Kind=Expression\nD2Expression=CH1\nD2Colour=green\n",
         "D2 in %1 was refused (D2Colour does not read); D2 is off."},
    };
    // Pair 1 and 3 read, 4 does not; int64 is refused; a missing order is refused. The colour
    // "#00FF00" reads but "green" does not. An expression may use D1 but not D3. Positions count
    // from 1: "D1 +" is four characters and its end is position 5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        QTemporaryDir dir;
        const QString path = dir.filePath("tracelet.ini");
        WriteWholeFile(
            path,
            QByteArray("[Derived]\nD1Kind=Expression\nD1Expression=\"CH1 + 1\"\n") + c.entries);
        QStringList refused;
        const MeasureSettings settings = LoadMeasureSettings(path, &refused);
        EXPECT_EQ(settings.Derived[0].Expression, "CH1 + 1");
        if (c.refused == nullptr) {
            EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
            EXPECT_TRUE(settings.Derived[1].Defined());
            continue;
        }
        // The refusal line names the file with native separators.
        EXPECT_EQ(refused,
                  QStringList{QString::fromUtf8(c.refused).arg(QDir::toNativeSeparators(path))});
        // A refused D2 is wholly the default D2, not a partly read one.
        EXPECT_EQ(settings.Derived[1], DefaultDerivedChannels()[1]);
    }
}

// A save cut short by the kernel (as by a full disk) is reported and keeps the previous file.
// A named pipe where tracelet.ini belongs reads as no file, at once: the program starts with its
// defaults instead of waiting for a writer. Saving there is refused and says why.
TEST(MeasureSettingsTest, ANamedPipeReadsAsNoFileWithoutWaiting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    testing::PipeOpenWatch watch(path.toStdString());
    ASSERT_TRUE(watch.Made());

    // With a pipe at the path, load must still return the defaults, and save must fail rather than
    // open the pipe.
    EXPECT_EQ(LoadMeasureSettings(path), MeasureSettings{});
    const SaveResult saved = SaveMeasureSettings(path, MeasureSettings{});

    EXPECT_TRUE(watch.Finish()) << "waited in the open for a writer";
    // The save names the path and the reason it refused.
    EXPECT_EQ(saved.ErrorText, "Can't write file " + path + ": not a regular file");
}

TEST(MeasureSettingsTest, ShortWriteKeepsThePreviousFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    MeasureSettings previous;
    previous.TimeAxis = true;
    // The previous file is saved and read back first, so the cut-short save can be compared byte
    // for byte against it.
    ASSERT_TRUE(SaveMeasureSettings(path, previous));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    MeasureSettings next;
    next.Scalings[3].Unit = QStringLiteral("a long unit text");
    {
        // The size limit lives in its own block so it ends before the checks read the file back.
        testing::FileSizeLimit limit(100);
        EXPECT_FALSE(SaveMeasureSettings(path, next));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // No temporary file is left beside the settings file after the failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tracelet.ini"});
    EXPECT_EQ(LoadMeasureSettings(path), previous);
}

// Other parts of the program keep groups of their own in the file; a save leaves them as they
// are and replaces only the measuring groups.
TEST(MeasureSettingsTest, SaveKeepsOtherGroupsOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tracelet.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Foreign groups Other and Later surround the measuring groups Time and Trigger.
    file.write(
        "[Other]\nKey=\"a;b\"\n\n[Time]\nAxis=true\n\n[Trigger]\nMode=Normal\n\n"
        "[Later]\nX=1\n");
    file.close();
    MeasureSettings settings;
    // The literal is split so that A is not taken into the hex escape; "\x01A" would be the single
    // character 0x1A. The unit mixes a control character with printable ones.
    settings.Scalings[0].Unit = QStringLiteral(
        "\x01"
        "A@");
    ASSERT_TRUE(SaveMeasureSettings(path, settings));
    // The new settings have a default trigger, which writes no section, so the old [Trigger] must
    // be removed rather than kept.
    EXPECT_EQ(LoadMeasureSettings(path), settings) << "the old [Trigger] is gone";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The measuring groups follow [Other] directly, and [Later] keeps its place at the end.
    EXPECT_TRUE(text.startsWith("[Other]\nKey=\"a;b\"\n\n[Channel1]\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\n[Later]\nX=1\n")) << text.toStdString();
}

}  // namespace
}  // namespace tracelet
