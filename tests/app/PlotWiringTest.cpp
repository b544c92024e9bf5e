/*
 * Checks that the main window's toolbar buttons, menu actions and edits drive the shared plot
 * model and the run state. The helpers find widgets by object name, and Model reads the program's
 * plot directly, so each test can act through the UI and then inspect the model. The tests cover
 * zoom history and pause, the screen width entry, where the focus goes after RUN and STOP, the
 * mouse readouts, cursor intervals, the exclusive data format entries, and giving one channel its
 * own Y axis.
 */
#include "MainWindowFixture.h"
#include "plot/PlotModel.h"
#include "plot/PlotWidget.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

namespace tracelet {
namespace {

class PlotWiringTest : public MainWindowTest {
  protected:
    PlotWidget* Plot() { return Find<PlotWidget>("iPlot"); }
    QToolButton* ToolButton(const char* name) {
        return Find<QToolButton>(QString::fromLatin1(name));
    }
    const PlotModel& Model() { return program->plot; }
    QPoint DataAreaCentre() { return Model().DataArea().center(); }
    // Moves the mouse over the plot to `spot`; a move to where the pointer already is sends no
    // event, so it first goes one pixel beside it.
    void MoveMouseTo(const QPoint& spot) {
        QTest::mouseMove(Plot(), spot + QPoint(1, 0));
        QTest::mouseMove(Plot(), spot);
    }
};

TEST_F(PlotWiringTest, ToolbarAndMenuDriveOneViewHistory) {
    Start();
    // Zoom in halves the default span of 50000 to 25000. The test expects it to enable UnZoom and
    // to pause the display, which shows as Resume being enabled.
    QTest::mouseClick(ToolButton("ToolButton_ZoomIn"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(Model().XAxis().Span(), 25000.0);
    EXPECT_TRUE(Action("UnZoom")->isEnabled());
    EXPECT_TRUE(ToolButton("ToolButton_UnZoom")->isEnabled());
    EXPECT_TRUE(Action("ToolButton_Resume")->isEnabled()) << "zooming pauses the display";
    EXPECT_FALSE(Action("ToolButton_Pause")->isEnabled());

    // The menu action and the toolbar button are checked against one history: undoing through the
    // menu disables the button's UnZoom and enables ReZoom.
    Action("UnZoom")->trigger();  // the View menu entry
    EXPECT_DOUBLE_EQ(Model().XAxis().Span(), 50000.0);
    EXPECT_FALSE(ToolButton("ToolButton_UnZoom")->isEnabled());
    EXPECT_TRUE(ToolButton("ToolButton_ReZoom")->isEnabled());

    QTest::mouseClick(ToolButton("ToolButton_Resume"), Qt::LeftButton);
    EXPECT_FALSE(Action("ToolButton_Resume")->isEnabled());
    EXPECT_TRUE(Action("ToolButton_Pause")->isEnabled());

    // A zoom step is taken first so there is history that RUN must clear.
    Action("XZoomIn")->trigger();
    StartDemoRun();
    EXPECT_FALSE(Action("UnZoom")->isEnabled()) << "RUN empties the view history";
    EXPECT_FALSE(Action("ReZoom")->isEnabled());
}

TEST_F(PlotWiringTest, ScreenWidthEntry) {
    Start();
    TypeInto("Edit5", "25000");
    EXPECT_DOUBLE_EQ(Model().XAxis().Span(), 25000.0);
    EXPECT_EQ(program->run.ScreenWidth(), 25000u);
    EXPECT_TRUE(Action("ToolButton_Resume")->isEnabled());

    // Bad input raises one "Invalid Screen Width" message, leaves the width at 25000 and keeps the
    // typed text in the edit.
    TypeInto("Edit5", "abc");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Invalid Screen Width"});
    EXPECT_EQ(program->run.ScreenWidth(), 25000u);
    EXPECT_EQ(Edit("Edit5")->text(), "abc");

    // A narrow span shows markers after the next tick of the marker timer.
    TypeInto("Edit5", "0x100");
    EXPECT_EQ(program->run.ScreenWidth(), 256u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return program->traces[0].MarkersVisible(); }, 2000));
}

// RUN and STOP clicked with the mouse on the shown window: the focus moves between the two
// buttons and never into the "Screen Width" edit, whose exit at the next click would pause the run.
TEST_F(PlotWiringTest, RunAfterStopFollowsTheData) {
    Start();
    // The DEMO device and a known address let RUN start without a port error.
    program->portSettings.DevicePath = kDemoDevice;
    Edit("Edit1")->setText(kDemoAddresses[0]);
    // The second round checks that RUN still works and still takes the focus after a STOP.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::mouseClick(Button("Run"), Qt::LeftButton);
        ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
        EXPECT_EQ(QApplication::focusWidget(), Button("Stop"));
        EXPECT_TRUE(Model().XAxis().TrackingEnabled()) << "the new run is followed";
        EXPECT_FALSE(Action("ToolButton_Resume")->isEnabled());

        QTest::mouseClick(Button("Stop"), Qt::LeftButton);
        ASSERT_FALSE(program->run.IsRunning());
        EXPECT_EQ(QApplication::focusWidget(), Button("Run"));
    }
    // A key typed after STOP goes to RUN, not into the screen width.
    QTest::keyClicks(QApplication::focusWidget(), "7");
    // The edit still shows the default of 50000, so the 7 did not land there.
    EXPECT_EQ(Edit("Edit5")->text(), "50000");
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(PlotWiringTest, ReadoutsFollowTheMouseForVisibleChannelsOnly) {
    Start();
    Edit("Ch2DataEdit")->setText("kept");
    // CH2's box is clicked after its readout is set, and the test expects that readout to stay
    // "kept" while the other channels' readouts are rewritten.
    Box(2)->click();
    // Filling the other readouts with "x" means a change to "0" proves they were written.
    for (int channel : {1, 3, 4}) {
        Edit(QStringLiteral("Ch%1DataEdit").arg(channel))->setText("x");
    }
    MoveMouseTo(DataAreaCentre());
    // The readout is waited for because it is not expected to change within the mouse move itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Edit("Ch1DataEdit")->text() == "0"; }, 2000));
    EXPECT_EQ(Edit("Ch3DataEdit")->text(), "0");
    EXPECT_EQ(Edit("Ch4DataEdit")->text(), "0");
    EXPECT_EQ(Edit("Ch2DataEdit")->text(), "kept");
}

TEST_F(PlotWiringTest, CursorDoubleClicksMeasureAndPause) {
    Start();
    QTest::mouseClick(ToolButton("ToolButton_Cursor"), Qt::LeftButton);
    EXPECT_TRUE(Action("ToolButton_Cursor")->isChecked());
    EXPECT_TRUE(Action("ToolButton_Resume")->isEnabled());
    const QPoint spot = DataAreaCentre();
    MoveMouseTo(spot);
    QTest::mouseDClick(Plot(), Qt::LeftButton, {}, spot);
    const QString first = Edit("TimeIntervalEdit")->text();
    EXPECT_GT(first.toInt(), 0) << first.toStdString();
    // A second double click on the same spot puts both marks together, so the interval is expected
    // to be 0.
    QTest::mouseDClick(Plot(), Qt::LeftButton, {}, spot);
    EXPECT_EQ(Edit("TimeIntervalEdit")->text(), "0");

    // Resume switches the cursor off and releases its button.
    Action("ToolButton_Resume")->trigger();
    EXPECT_FALSE(Action("ToolButton_Cursor")->isChecked());
    EXPECT_FALSE(Model().GetCursorActive());
}

TEST_F(PlotWiringTest, DataFormatEntriesMarkExactlyOne) {
    Start();
    // Each trigger is expected to check its own entry and clear the other.
    Action("Hex1")->trigger();
    EXPECT_TRUE(Action("Hex1")->isChecked());
    EXPECT_FALSE(Action("Dec1")->isChecked());
    Action("Dec1")->trigger();
    EXPECT_FALSE(Action("Hex1")->isChecked());
    EXPECT_TRUE(Action("Dec1")->isChecked());
}

TEST_F(PlotWiringTest, PopupEntryGivesAChannelItsOwnYAxis) {
    Start();
    QAction* entry = Action("ShowYAxisforCh3");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Show Y Axis For Ch3");
    EXPECT_FALSE(entry->isChecked());
    entry->trigger();
    // Channel 3 has index 2. The first trigger gives it Ch3YAxis, and the second trigger hands it
    // back to Ch1YAxis.
    EXPECT_TRUE(Model().YAxis(2).Visible());
    EXPECT_EQ(program->traces[2].YAxisName(), "Ch3YAxis");
    entry->trigger();
    EXPECT_FALSE(Model().YAxis(2).Visible());
    EXPECT_EQ(program->traces[2].YAxisName(), "Ch1YAxis");
}

}  // namespace
}  // namespace tracelet
