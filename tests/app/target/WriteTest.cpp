/*
 * Tests writes to target memory against DEMO through the main window. A value is typed into the
 * WriteDialog, either for a variable picked in the Variables dock from an ELF fixture or through a
 * channel's DATA-box entry, Ch1Write or Ch2Write. RunDemo starts the run, so an ELF file and any
 * scaling must be set up before calling it. Each write waits there until WriteVariable becomes
 * enabled. Results are read from three places: the read-back label, the newest trace samples, and
 * the dialogs stub, whose queued file and yes/no answers take the place of the user.
 */
#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "app/target/WriteDialog.h"
#include "app/variables/VariablesDock.h"
#include "app/variables/VariablesModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QTableView>

namespace tracelet {
namespace {

// Joins the fixture folder macro with a name, so "demo_map" becomes that folder followed by
// "/demo_map".
QString Fixture(const char* name) {
    return QStringLiteral(TRACELET_SYMBOL_FIXTURES "/") + QLatin1String(name);
}

// Writes against DEMO, whose firmware speaks the extension and lets the PC write its setpoint
// and response only.
class WriteTest : public MainWindowTest {
  protected:
    // The file answer is queued before the click, so the file dialog that the button opens takes
    // this path.
    void OpenElf(const QString& path) {
        Action("ShowVariables")->trigger();
        dialogs.QueueFileAnswer(path);
        QTest::mouseClick(Button("OpenElf"), Qt::LeftButton);
    }
    VariablesModel& Model() { return Find<VariablesDock>("VariablesDock")->Model(); }
    // Filters the table first, then looks for an exact name in the model's Name column. When no
    // row matches, it records a failure but lets the test go on.
    void SelectVariable(const QString& name) {
        Edit("VariablesFilter")->setText(name);
        auto* table = Find<QTableView>("VariablesTable");
        for (int row = 0; row < Model().rowCount(); ++row) {
            const QModelIndex index = Model().index(row, VariablesModel::Name);
            if (index.data().toString() == name) {
                table->selectRow(row);
                return;
            }
        }
        ADD_FAILURE() << name.toStdString() << " is not listed";
    }
    // Runs DEMO with the features on, the channels at `addresses`, until the target answered.
    void RunDemo(const QStringList& addresses) {
        // setChecked, unlike trigger, leaves the features on whatever their state was before.
        Action("TargetFeatures1")->setChecked(true);
        program->portSettings.DevicePath = kDemoDevice;
        for (int channel = 0; channel < 4; ++channel) {
            // Missing entries fall back to DEMO's defaults: a two-entry list sets CH1 and CH2, and
            // CH3 and CH4 keep kDemoAddresses[2] and [3].
            Edit(QStringLiteral("Edit%1").arg(channel + 1))
                ->setText(addresses.value(channel, kDemoAddresses[channel]));
        }
        Button("Run")->click();
        ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Action("WriteVariable")->isEnabled(); }, 10000))
            << dialogs.MessageTexts().join(", ").toStdString();
    }
    // Triggers `entry` and types `value` into the dialog it opens.
    void WriteWith(QAction* entry, const QString& value) {
        // The handler is queued before the trigger because the dialog is modal; it fills in the
        // value edit and accepts from inside the open dialog.
        WhenModalIsUp([this, value] {
            auto* dialog = Window().findChild<WriteDialog*>();
            ASSERT_TRUE(dialog != nullptr && dialog->isVisible());
            dialog->findChild<QLineEdit*>("WriteValueEdit")->setText(value);
            dialog->accept();
        });
        entry->trigger();
    }
    QString ReadBack() { return Find<QLabel>("WriteReadBack")->text(); }
    bool ReadBackBecomes(const QString& text) {
        return QTest::qWaitFor([&] { return ReadBack() == text; }, 10000);
    }
    // The sample at GetCount() - 1 is the newest one the run has added to that channel.
    std::int16_t Latest(int channel) {
        const ChannelTrace& trace = program->traces[static_cast<std::size_t>(channel)];
        return trace.Sample(trace.GetCount() - 1);
    }
};

// The setpoint written from the dock moves the response the target computes: the live data
// shows the loop following it.
TEST_F(WriteTest, SetpointWrittenFromTheDockMovesTheResponse) {
    Start();
    EXPECT_FALSE(Action("WriteVariable")->isEnabled()) << "no run: no writes";
    EXPECT_FALSE(Action("Ch1Write")->isEnabled());
    EXPECT_TRUE(Action("Ch1Write")->toolTip().contains("Target features"));
    OpenElf(Fixture("demo_map"));
    RunDemo({"20000010", "20000012"});
    EXPECT_TRUE(Action("Ch1Write")->isEnabled());
    // The DATA box's own menu gains the entry.
    WhenModalIsUp([this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->actions().contains(Action("Ch1Write")));
        EXPECT_GT(menu->actions().size(), 2) << "copy and the other entries stay";
        menu->close();
    });
    QLineEdit* data = Edit("Ch1DataEdit");
    // QPoint(5, 5) lies inside the DATA box, so the event reaches the edit's own menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            data->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(data, &event);

    SelectVariable("demo_setpoint");
    WriteWith(Action("WriteVariable"), "1000");
    ASSERT_TRUE(ReadBackBecomes("demo_setpoint = 1000 (read back)"))
        << ReadBack().toStdString() << dialogs.MessageTexts().join(", ").toStdString();
    // response += (1000 - response) / 16 stops 15 short of the setpoint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Latest(0) == 1000 && Latest(1) == 985; }, 10000))
        << Latest(0) << " " << Latest(1);

    SelectVariable("demo_setpoint");
    WriteWith(Action("WriteVariable"), "-200");
    ASSERT_TRUE(ReadBackBecomes("demo_setpoint = -200 (read back)"));
    // The loop's integer step stops short of the setpoint: at -185, (-200 + 185) / 16 = -15 / 16 =
    // 0. At 985 the earlier step is likewise (1000 - 985) / 16 = 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Latest(1) == -185; }, 10000)) << Latest(1);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();
}

// A scaled channel's DATA box takes the value in the channel's units and shows the read-back in
// them; values that do not fit and a place the target refuses are messages.
TEST_F(WriteTest, ChannelWritesSpeakItsUnitsAndRefusalsAreMessages) {
    Start();
    OpenElf(Fixture("demo_map"));
    SelectVariable("demo_setpoint");
    QTest::mouseClick(Button("AssignCh1"), Qt::LeftButton);
    // With a gain of 0.001, a raw word of 1500 reads as 1.500 V, so the 1.5 typed below is
    // converted to that word.
    ChannelScaling millivolts;
    millivolts.Gain = 0.001;
    millivolts.Unit = QStringLiteral("V");
    program->measurement.SetScaling(0, millivolts);
    // CH2's address 20000014 is not named in demo_map; the last part of this test relies on that.
    RunDemo({"20000010", "20000014"});

    WriteWith(Action("Ch1Write"), "1.5");
    ASSERT_TRUE(ReadBackBecomes("demo_setpoint = 1.500 V (read back)")) << ReadBack().toStdString();
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(", ").toStdString();

    // The word's raw range of -32768 to 32767 times 0.001 gives -32.768 V to 32.767 V, so 40 V,
    // which would be 40000 raw, is refused. The variable entry has no scaling, so there 40000
    // itself is out of range.
    const struct {
        const char* entry;
        const char* value;
        const char* message;
    } refusals[] = {
        {"Ch1Write", "40",
         "40 V does not fit in the word at 20000010: it holds -32.768 V to 32.767 V"},
        {"Ch1Write", "fast", "\"fast\" is not a number"},
        {"WriteVariable", "40000",
         "40000 does not fit in signed 2 bytes: they hold -32768 to 32767"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.value);
        dialogs.Clear();
        SelectVariable("demo_response");
        WriteWith(Action(QString::fromLatin1(c.entry)), QString::fromLatin1(c.value));
        EXPECT_EQ(dialogs.MessageTexts().join(", ").toStdString(), c.message);
        EXPECT_TRUE(Action(QString::fromLatin1(c.entry))->isEnabled()) << "nothing went out";
    }

    // CH2 reads an address the ELF file does not name: asked first; DEMO then refuses it.
    dialogs.Clear();
    // Yes answers the question about the unnamed address, so the write does go out, and DEMO then
    // refuses it.
    dialogs.QueueYesNoAnswer(true);
    WriteWith(Action("Ch2Write"), "5");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.Messages().size() == 2; }, 10000))
        << dialogs.MessageTexts().join(", ").toStdString();
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList({"No variable of an ELF file lies at 20000014. Write there anyway?",
                           "The target refused to write at 0x20000014"}));
    EXPECT_EQ(ReadBack(), "demo_setpoint = 1.500 V (read back)") << "the last good write stays";
}

// A const variable or an unnamed place is asked about first; No sends nothing.
TEST_F(WriteTest, ConstAndUnnamedPlacesAreAskedAboutFirst) {
    Start();
    OpenElf(Fixture("const_values"));
    RunDemo({"20000010", "20000014"});
    const struct {
        const char* variable;  // nothing: CH2's DATA box
        const char* question;
    } cases[] = {
        {"limit",
         "limit is declared const: the firmware may not expect it to change. Write it "
         "anyway?"},
        {"table.max",
         "table.max is declared const: the firmware may not expect it to change. "
         "Write it anyway?"},
        {nullptr, "No variable of an ELF file lies at 20000014. Write there anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        dialogs.Clear();
        // No to each question; the enabled WriteVariable action afterwards shows that no write is
        // still pending.
        dialogs.QueueYesNoAnswer(false);
        if (c.variable != nullptr) {
            SelectVariable(QString::fromLatin1(c.variable));
            WriteWith(Action("WriteVariable"), "1");
        } else {
            WriteWith(Action("Ch2Write"), "1");
        }
        EXPECT_EQ(dialogs.MessageTexts().join(", ").toStdString(), c.question);
        EXPECT_TRUE(Action("WriteVariable")->isEnabled()) << "No: nothing went out";
    }
    dialogs.Clear();
    // plain is neither const nor unnamed, so no question comes first. DEMO refuses it because DEMO
    // lets the PC write only its setpoint and response.
    SelectVariable("plain");
    WriteWith(Action("WriteVariable"), "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.Messages().empty(); }, 10000));
    EXPECT_TRUE(dialogs.MessageTexts()[0].startsWith("The target refused to write at 0x"))
        << "a plain variable goes out without a question: "
        << dialogs.MessageTexts().join(", ").toStdString();
}

}  // namespace
}  // namespace tracelet
