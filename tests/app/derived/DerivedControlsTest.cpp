#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "app/derived/DerivedDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>

#include <cstdlib>

namespace tracelet {
namespace {

class DerivedControlsTest : public MainWindowTest {
  protected:
    // View > "Derived Channels...", the dialog filled by `fill` and then accepted when OK allows.
    void EditDerived(const std::function<void(DerivedDialog&)>& fill) {
        WhenModalIsUp([this, fill] {
            auto* dialog = Window().findChild<DerivedDialog*>();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->isVisible());
            fill(*dialog);
            QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            if (ok->isEnabled()) {
                ok->click();
            } else {
                dialog->reject();
            }
        });
        Action("DerivedChannels")->trigger();
    }
};

// A bad expression shows where it goes wrong and keeps OK disabled; fixed, it is taken, drawn
// from the next RUN's wide pre-fill on (which stays prompt) and remembered at the next start.
TEST_F(DerivedControlsTest, DefinedInTheDialogComputedWhileRunningAndRemembered) {
    Start();
    EditDerived([](DerivedDialog& dialog) {
        PickEntry(*dialog.findChild<QComboBox*>("DerivedKind1"), "Expression");
        auto* expression = dialog.findChild<QLineEdit*>("DerivedExpression1");
        auto* error = dialog.findChild<QLabel*>("DerivedError1");
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        expression->setText("CH1 +* 2");
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(error->isVisibleTo(&dialog));
        EXPECT_EQ(error->text(), "Unexpected operator \"*\" at position 6");
        expression->setText("CH1 * 2");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_FALSE(error->isVisibleTo(&dialog));
        // D2 may use D1, and waits for it.
        PickEntry(*dialog.findChild<QComboBox*>("DerivedKind2"), "Expression");
        dialog.findChild<QLineEdit*>("DerivedExpression2")->setText("D1 + 1");
        EXPECT_TRUE(ok->isEnabled());
        PickEntry(*dialog.findChild<QComboBox*>("DerivedKind1"), "Off");
        EXPECT_FALSE(ok->isEnabled()) << "D2 reads D1, which is off";
        PickEntry(*dialog.findChild<QComboBox*>("DerivedKind1"), "Expression");
        dialog.findChild<QLineEdit*>("DerivedTitle1")->setText("twice");
    });
    ASSERT_TRUE(program->derived.Defined(0));
    EXPECT_EQ(program->derived.Channels()[0].Title, "twice");
    EXPECT_EQ(program->derived.Channels()[1].Expression, "D1 + 1");

    StartDemoRun();
    ASSERT_TRUE(PointsArrive());
    Button("Stop")->click();
    const ChannelTrace& ch1 = program->traces[0];
    const std::uint64_t last = ch1.AppendedSinceClear() - 1;
    EXPECT_EQ(program->derived.Value(0, last), 2.0 * ch1.SampleAtSequence(last));
    EXPECT_EQ(program->derived.Value(1, last), 2.0 * ch1.SampleAtSequence(last) + 1);
    EXPECT_EQ(program->derived.Value(0, 0), 0.0) << "the pre-filled screen";

    CloseProgram();
    Start();
    EXPECT_EQ(program->derived.Channels()[0].Expression, "CH1 * 2");
    EXPECT_EQ(program->derived.Channels()[0].Title, "twice");
}

// The halves of a word pair can leave the plot while their words are still read: the channel's
// "Show on Plot" hides the trace, its box stays ticked and the run keeps reading the address.
TEST_F(DerivedControlsTest, SourcesHideFromThePlotWhileStillRead) {
    Start();
    Action("Ch1ShowOnPlot")->trigger();
    EXPECT_FALSE(program->traces[0].Visible());
    auto* box = Find<QCheckBox>("CheckBox1");
    EXPECT_TRUE(box->isChecked());
    StartDemoRun();
    EXPECT_FALSE(program->traces[0].Visible()) << "RUN shows the ticked channels on the plot";
    ASSERT_TRUE(PointsArrive());
    Button("Stop")->click();
    const ChannelTrace& sine = program->traces[0];
    const std::uint64_t last = sine.AppendedSinceClear() - 1;
    EXPECT_NE(
        std::max(std::abs(sine.SampleAtSequence(last)), std::abs(sine.SampleAtSequence(last - 1))),
        0)
        << "the sine is still read";
    box->click();
    box->click();
    EXPECT_FALSE(sine.Visible()) << "ticking the box again does not undo the choice";
    Action("Ch1ShowOnPlot")->trigger();
    EXPECT_TRUE(sine.Visible());
}

// Cancel changes nothing.
TEST_F(DerivedControlsTest, CancelKeepsTheDefinitions) {
    Start();
    WhenModalIsUp([this] {
        auto* dialog = Window().findChild<DerivedDialog*>();
        ASSERT_NE(dialog, nullptr);
        PickEntry(*dialog->findChild<QComboBox*>("DerivedKind3"), "Word pair");
        dialog->reject();
    });
    Action("DerivedChannels")->trigger();
    EXPECT_EQ(program->derived.Channels(), DefaultDerivedChannels());
}

}  // namespace
}  // namespace tracelet
