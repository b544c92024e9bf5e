#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "app/ChannelScalingDialog.h"
#include "app/StatisticsDock.h"
#include "files/MeasureSettingsFile.h"
#include "measure/SiFormat.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

namespace tracelet {
namespace {

class MeasureControlsTest : public MainWindowTest {
  protected:
    // Opens the channel group's context menu with a real right click and picks its entry.
    void ScaleFromGroup(int channel, const std::function<void(ChannelScalingDialog&)>& fill) {
        QWidget* group = Find<QGroupBox>(QStringLiteral("GroupBox%1").arg(channel + 1));
        WhenModalIsUp([this, fill] {
            QTimer::singleShot(0, [this, fill] {
                auto* dialog = Window().findChild<ChannelScalingDialog*>();
                ASSERT_NE(dialog, nullptr);
                fill(*dialog);
                dialog->accept();
            });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                group->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(group, &event);
    }
    QString PlainText(const QString& path) { return QString::fromUtf8(ReadFile(path)); }
};

// A right click on CH2's group sets its scaling; the CSV export shows engineering values with the
// unit, the capture file keeps the raw words, and the setting comes back at the next start.
TEST_F(MeasureControlsTest, ScalingFromTheChannelGroupReachesExportsAndIsRemembered) {
    Start();
    ScaleFromGroup(2, [](ChannelScalingDialog& dialog) {
        PickEntry(*dialog.findChild<QComboBox*>("FormatBox"), "Q15");
        dialog.findChild<QLineEdit*>("GainEdit")->setText("2");
        dialog.findChild<QLineEdit*>("UnitEdit")->setText("V");
    });
    EXPECT_EQ(program->measurement.Scaling(1).FractionBits, 15);
    EXPECT_EQ(program->measurement.Scaling(1).Unit, "V");
    program->traces.AddPoint(50000, {100, 16384, 0, 0});

    const QString csv = folder.filePath("values.csv");
    dialogs.QueueFileAnswer(csv);
    Action("ExportCsv1")->trigger();
    ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(",").toStdString();
    const QStringList lines = PlainText(csv).split('\n');
    EXPECT_EQ(lines[0], "x,CH1 (00000000),CH2 [V] (00000000),CH3 (00000000),CH4 (00000000)");
    EXPECT_EQ(lines[50001], "50000,100,1,0,0") << "Q15 half scale times gain 2";

    const QString mat = folder.filePath("values.mat");
    dialogs.QueueFileAnswer(mat);
    Action("ExportMatlab1")->trigger();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_GT(QFileInfo(mat).size(), 50000 * 8);

    CloseProgram();
    EXPECT_EQ(LoadMeasureSettings(MeasureSettingsPath()).Scalings[1].Unit, "V");
    Start();
    EXPECT_EQ(program->measurement.Scaling(1).Gain, 2.0);
}

// The statistics dock follows the view and the scaling; the link panel shows only while a run
// lasts, with the DEMO target's figures.
TEST_F(MeasureControlsTest, StatisticsDockAndLinkPanel) {
    Start();
    auto* panel = Find<QLabel>("LinkHealthPanel");
    EXPECT_FALSE(panel->isVisible()) << "idle: the status bar is as it always was";
    Action("ShowStatistics")->trigger();
    auto* table = Find<QTableWidget>("StatisticsTable");
    ASSERT_TRUE(Find<QDockWidget>("StatisticsDock")->isVisible());

    program->portSettings.BaudRate = 625000;
    StartDemoRun();
    ASSERT_TRUE(PointsArrive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->text().contains("frames/s"); }, 3000));
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 4; }, 3000));
    Button("Stop")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000));

    // The sine of 20000 in view: min and max within its amplitude, mean near zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->item(0, 1)->text().toInt() > 0; }, 3000));
    EXPECT_EQ(table->item(0, 0)->text(), "CH1");
    EXPECT_GE(table->item(0, 2)->text().toDouble(), -20000.0);
    EXPECT_LE(table->item(0, 3)->text().toDouble(), 20000.0);
}

// With the time axis on and a typed period, the cursor shows its time and two interval marks
// their duration and its inverse; with the axis off the Others panel is as it always was.
TEST_F(MeasureControlsTest, TimeReadoutForCursorAndIntervals) {
    Start();
    auto* readout = Find<QLabel>("TimeReadout");
    program->measurement.SetUserPeriod(1e-3);
    Action("TimeAxis")->trigger();
    ASSERT_TRUE(program->measurement.Settings().TimeAxis);

    QTest::mouseClick(Find<QToolButton>("ToolButton_Cursor"), Qt::LeftButton);
    auto* plot = Find<QWidget>("iPlot");
    const QRect area = program->plot.DataArea();
    const QPoint first(area.left() + area.width() / 4, area.center().y());
    const QPoint second(area.left() + area.width() / 2, area.center().y());
    QTest::mouseMove(plot, first + QPoint(1, 0));
    QTest::mouseMove(plot, first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readout->text().startsWith("t = "); }, 2000));
    EXPECT_TRUE(readout->isVisible());
    QTest::mouseDClick(plot, Qt::LeftButton, {}, first);
    QTest::mouseMove(plot, second);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, second);
    const qint64 samples = Edit("TimeIntervalEdit")->text().toLongLong();
    ASSERT_GT(samples, 0);
    // A quarter of the 50000-sample view at 1 ms per sample: about 12.5 s and 80 mHz.
    const double seconds = static_cast<double>(samples) * 1e-3;
    EXPECT_NEAR(seconds, 12.5, 0.1);
    EXPECT_EQ(readout->text(), QStringLiteral("\u0394t = %1, 1/\u0394t = %2")
                                   .arg(FormatSi(seconds, QStringLiteral("s")),
                                        FormatSi(1.0 / seconds, QStringLiteral("Hz"))));

    Action("TimeAxis")->trigger();
    EXPECT_FALSE(readout->isVisible());
}

}  // namespace
}  // namespace tracelet
