/*
 * Tests that a workspace file carries port, link mode, channels, measurement and terminal settings
 * into the window and back out again. Board builds a workspace whose every part differs from the
 * program's start, with its terminal settings encoded into WindowGroups. OpenWorkspace answers the
 * file dialog and triggers the open action. ExpectShown checks each control and program field
 * against a workspace. The tests cover a full round trip, a refused file and a running capture,
 * and a workspace given at start.
 */
#include "MainWindowFixture.h"
#include "files/MeasureSettingsFile.h"
#include "files/SettingsFile.h"
#include "files/WorkspaceFile.h"
#include "terminal/TerminalSettings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSpinBox>

namespace tracelet {
namespace {

class WorkspaceTest : public MainWindowTest {
  protected:
    // Every part away from what the window starts with.
    static Workspace Board() {
        Workspace workspace;
        StoredSettings& setup = workspace.Setup;
        setup.Port = {4, 115200, 7, 2, 2, QStringLiteral("/dev/ttyUSB3")};
        setup.Mode = LinkMode::Crc16;
        // CH1 follows a variable and stands where the file puts it.
        setup.Channels = {{{0x20000004, 1, QStringLiteral("saw")},
                           {0x20000010, 0, QStringLiteral("speed")},
                           {0x2000ABCD, 1, QStringLiteral("CH3")},
                           {0x00000000, 0, QStringLiteral("none")}}};
        MeasureSettings& measure = workspace.Measure;
        // Only the second channel gets a non-default scaling, so a shifted index in load or save
        // would show.
        measure.Scalings[1] = {false, 12, -2.5, 1e6, QStringLiteral("\u00b0C")};
        measure.TimeAxis = true;
        measure.UserPeriodSeconds = 125e-6;
        measure.Variables.ElfPath =
            QFileInfo(QStringLiteral(TRACELET_SYMBOL_FIXTURES "/demo_map")).absoluteFilePath();
        // This differs from the channel title "saw", so a mix-up between variable names and titles
        // fails the comparison.
        measure.Variables.ChannelNames[0] = QStringLiteral("sawtooth");
        measure.Trigger = {
            2, TriggerEdge::Falling, 100.0, 2.0, 25.0, TriggerMode::Normal, TriggerOrigin::Pc, {}};
        measure.Target.Features = true;
        // The terminal settings ride in WindowGroups, so ExpectShown's last check compares the
        // terminal too.
        workspace.WindowGroups = EncodeTerminalSettings(Terminal());
        return workspace;
    }
    static TerminalSettings Terminal() {
        TerminalSettings terminal;
        terminal.history = {{QStringLiteral("01 02"), SendFormat::Hex, true}};
        terminal.lineEnding = LineEnding::Lf;
        terminal.timestamps = true;
        return terminal;
    }

    // The answer must be queued before the trigger, because the action asks for the file at once.
    void OpenWorkspace(const QString& path) {
        dialogs.QueueFileAnswer(path);
        Action("OpenWorkspace1")->trigger();
    }

    // What the controls show, against the workspace they should show.
    void ExpectShown(const Workspace& workspace) {
        EXPECT_EQ(program->portSettings, workspace.Setup.Port);
        EXPECT_EQ(Window().StatusPanelText(1), BuildPortSummary(workspace.Setup.Port));
        EXPECT_EQ(Action("ComChkCrc")->isChecked(), IsCrc16(workspace.Setup.Mode));
        EXPECT_EQ(program->linkMode, workspace.Setup.Mode);
        for (std::size_t c = 0; c < kChannelCount; ++c) {
            const ChannelConfig& channel = workspace.Setup.Channels[c];
            const int number = static_cast<int>(c) + 1;
            // Addresses show as eight zero-padded uppercase hex digits: 0x2000ABCD gives
            // "2000ABCD" and 0 gives "00000000".
            EXPECT_EQ(Edit(QStringLiteral("Edit%1").arg(number))->text(),
                      QStringLiteral("%1").arg(channel.Address, 8, 16, QLatin1Char('0')).toUpper());
            EXPECT_EQ(Edit(QStringLiteral("Ch%1Title").arg(number))->text(), channel.Title);
            // Enabled is compared by non-zero, so 1 means checked and 0 means unchecked.
            EXPECT_EQ(Box(number)->isChecked(), channel.Enabled != 0) << number;
            EXPECT_EQ(program->traces[c].Visible(), channel.Enabled != 0) << number;
        }
        EXPECT_EQ(program->channelConfigs, workspace.Setup.Channels);
        EXPECT_EQ(program->measurement.Settings(), workspace.Measure);
        EXPECT_EQ(Action("TimeAxis")->isChecked(), workspace.Measure.TimeAxis);
        EXPECT_EQ(Action("TargetFeatures1")->isChecked(), workspace.Measure.Target.Features);
        const TriggerSettings& trigger = workspace.Measure.Trigger;
        EXPECT_EQ(Find<QComboBox>("TriggerSource")->currentIndex(), trigger.Channel);
        EXPECT_EQ(Find<QComboBox>("TriggerEdge")->currentIndex(), static_cast<int>(trigger.Edge));
        EXPECT_EQ(Edit("TriggerLevel")->text().toDouble(), trigger.Level);
        EXPECT_EQ(Find<QSpinBox>("TriggerPre")->value(), static_cast<int>(trigger.PrePercent));
        EXPECT_EQ(Find<QComboBox>("TriggerMode")->currentIndex(), static_cast<int>(trigger.Mode));
        EXPECT_EQ(EncodeTerminalSettings(program->Terminal().CurrentSettings()),
                  workspace.WindowGroups);
    }
};

// Save, change everything, open: all back, in the controls and in what the program saves at exit.
TEST_F(WorkspaceTest, RoundTripsEverythingTheWindowSetsUp) {
    const QString board = folder.filePath("board.tracelet");
    // The file is written directly, not by the window, so the open reads a file the program did
    // not make.
    ASSERT_TRUE(SaveWorkspace(board, Board()));
    Start();
    OpenWorkspace(board);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
    ExpectShown(Board());

    const QString saved = folder.filePath("saved.tracelet");
    dialogs.QueueFileAnswer(saved);
    Action("SaveWorkspace1")->trigger();
    QString error;
    // This reads back what the window's own save action wrote.
    const std::optional<Workspace> written = LoadWorkspace(saved, error);
    ASSERT_TRUE(written) << error.toStdString();
    // LoadWorkspace yields no WindowGroups for the window's save, yet LoadTerminalSettings finds
    // the terminal settings in the same file.
    Workspace withoutWindows = Board();
    withoutWindows.WindowGroups.clear();
    EXPECT_EQ(*written, withoutWindows);
    EXPECT_EQ(LoadTerminalSettings(saved), Terminal());

    // Everything changed, by a workspace of the plain program and by hand.
    const QString plain = folder.filePath("plain.tracelet");
    // Opening a default workspace resets every part, and the two typed edits then change channel 2
    // by hand, so the next open must override both.
    ASSERT_TRUE(SaveWorkspace(plain, Workspace{}));
    OpenWorkspace(plain);
    ExpectShown(Workspace{});
    TypeInto("Edit2", "1234");
    TypeInto("Ch2Title", "typed");

    OpenWorkspace(saved);
    ExpectShown(Board());
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();

    // At close the program stores the last opened workspace's settings, and the terminal settings
    // go into the measure settings file.
    CloseProgram();
    EXPECT_EQ(LoadMeasureSettings(MeasureSettingsPath()), Board().Measure);
    const SettingsLoadResult stored = LoadSettingsFile(SettingsPath());
    EXPECT_EQ(stored.Settings, Board().Setup);
    EXPECT_EQ(LoadTerminalSettings(MeasureSettingsPath()), Terminal());
}

// A file that does not read changes nothing and says why; a run refuses the entry as Open does.
TEST_F(WorkspaceTest, BadFileOrARunningCaptureChangesNothing) {
    const QString bad = folder.filePath("bad.tracelet");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has no PortNumber and a non-numeric BaudRate, and the expected message reports the
    // missing PortNumber.
    file.write("[Workspace]\nFormat=1\n[Port]\nBaudRate=fast\n");
    file.close();
    Start();
    // WindowGroups is left empty, so ExpectShown(before) also needs the terminal's current
    // settings to encode to nothing.
    const Workspace before{{program->channelConfigs, program->portSettings, program->linkMode},
                           program->measurement.Settings(),
                           {}};
    OpenWorkspace(bad);
    ASSERT_EQ(dialogs.MessageTexts().size(), 1);
    EXPECT_EQ(dialogs.MessageTexts().front(),
              bad +
                  " is no workspace: [Port] has no PortNumber (a whole number from 1 to "
                  "2147483647).")
        << dialogs.MessageTexts().front().toStdString();
    ExpectShown(before);
    // This clears the first refusal, so the next check sees only the run's message.
    dialogs.Clear();

    const QString board = folder.filePath("board.tracelet");
    ASSERT_TRUE(SaveWorkspace(board, Board()));
    // While a demo run captures, opening a workspace is refused with the same message as other
    // opens, and the settings stay as before.
    StartDemoRun();
    dialogs.QueueFileAnswer(board);
    Action("OpenWorkspace1")->trigger();
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Please Stop First!!!"});
    EXPECT_EQ(program->measurement.Settings(), before.Measure);
    Button("Stop")->click();
}

// `tracelet --workspace FILE` starts from it; a bad one is reported and the start goes on without.
TEST_F(WorkspaceTest, StartsFromAWorkspaceGivenAtStart) {
    const QString board = folder.filePath("board.tracelet");
    ASSERT_TRUE(SaveWorkspace(board, Board()));
    // The fourth constructor argument is the workspace to start from, and it is applied before the
    // window is shown.
    program = std::make_unique<Program>(folder.path(), dialogs, MeasureSettingsPath(), board);
    program->form1.show();
    ExpectShown(Board());
    CloseProgram();

    const QString missing = folder.filePath("missing.tracelet");
    program = std::make_unique<Program>(folder.path(), dialogs, MeasureSettingsPath(), missing);
    // The missing workspace leaves the measure settings file in force, and the previous
    // CloseProgram wrote Board's measurement there.
    EXPECT_EQ(program->measurement.Settings(), Board().Measure) << "tracelet.ini as saved at exit";
    // Once the event loop runs, as tracelet.ini's own refusals.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Messages().empty(); }, 10000));
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Can't open the workspace " + missing + ": No such file or directory"});
}

}  // namespace
}  // namespace tracelet
