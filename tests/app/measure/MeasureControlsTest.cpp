#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "app/measure/ChannelScalingDialog.h"
#include "app/measure/SamplePeriodDialog.h"
#include "app/measure/StatisticsDock.h"
#include "files/MeasureSettingsFile.h"
#include "measure/SamplePeriod.h"
#include "measure/SiFormat.h"

#include <cmath>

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
            for (QAction* entry : menu->actions()) {
                if (entry->text() == "Scaling...") {
                    menu->setActiveAction(entry);
                }
            }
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

// A derived channel has a row of its own; its points without a number are left out and counted:
// the root of minus the sine, whose first samples after RUN are its positive half.
TEST_F(MeasureControlsTest, DerivedRowCountsWhatIsNotANumber) {
    Start();
    DefineExpression(0, "sqrt(-CH1)", "root");
    Action("ShowStatistics")->trigger();
    auto* table = Find<QTableWidget>("StatisticsTable");
    StartDemoRun();
    ASSERT_TRUE(PointsArrive());
    Button("Stop")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 5; }, 3000));
    EXPECT_EQ(table->item(4, 0)->text(), "root");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return table->item(4, 1)->text().contains(", not a number: "); }, 3000))
        << table->item(4, 1)->text().toStdString();
    EXPECT_GE(table->item(4, 2)->text().toDouble(), 0.0);
    EXPECT_LE(table->item(4, 3)->text().toDouble(), std::sqrt(20000.0));
}

// With the time axis on and a typed period, the cursor shows its time to the sample, and two
// interval marks their duration and its inverse, which stay while the cursor moves on; with the
// axis off the Others panel is as it always was.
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
    const QString interval =
        QStringLiteral("\u0394t = %1, 1/\u0394t = %2")
            .arg(FormatTime(seconds, 1e-3), FormatSi(1.0 / seconds, QStringLiteral("Hz")));
    EXPECT_TRUE(readout->text().endsWith(interval)) << readout->text().toStdString();

    QTest::mouseMove(plot, second + QPoint(40, 0));
    const double cursorX = program->traces[0].CursorX();
    EXPECT_EQ(readout->text(),
              QStringLiteral("t = %1   %2").arg(FormatTime(cursorX * 1e-3, 1e-3), interval))
        << "the interval stays while the cursor moves";

    Action("TimeAxis")->trigger();
    EXPECT_FALSE(readout->isVisible());
}

// The DATA readout of a scaled channel shows its whole value at the default window size: sign,
// every digit and the unit, to the decimals one step of the word needs. Set
// TRACELET_WINDOW_SCREENSHOT to a PNG path to keep the picture of the window.
TEST_F(MeasureControlsTest, ScaledReadoutsShowTheWholeValueAtTheDefaultSize) {
    Start();
    ChannelScaling volts;
    volts.FractionBits = 15;
    volts.Gain = 3.3;
    volts.Unit = QStringLiteral("V");
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        program->measurement.SetScaling(c, volts);
    }
    QTest::qWait(0);  // the layout takes the new widths
    // -7128 * 3.3 / 32768 = -0.717847 V.
    const std::int16_t word = -7128;
    program->traces.AddPoint(program->traces[0].GetDataX(program->traces.GetCount() - 1) + 1,
                             {word, word, word, word});
    Action("ZoomAll1")->trigger();
    QTest::mouseClick(Find<QToolButton>("ToolButton_Cursor"), Qt::LeftButton);
    const QRect area = program->plot.DataArea();
    // At the right end of the data area: the newest point.
    QTest::mouseMove(Find<QWidget>("iPlot"),
                     QPoint(area.left() + area.width() + PlotController::kCursorOffsetPixels,
                            area.center().y()));
    for (int channel = 1; channel <= 4; ++channel) {
        auto* edit = Edit(QStringLiteral("Ch%1DataEdit").arg(channel));
        ASSERT_EQ(edit->text(), volts.ReadoutText(volts.Value(word)));
        // What the edit's frame and margins leave for the text, and the widest text the channel
        // can show.
        const QFontMetrics metrics = edit->fontMetrics();
        const int room = edit->width() - (edit->sizeHint().width() -
                                          metrics.horizontalAdvance(QLatin1Char('x')) * 17);
        for (const QString& text :
             {edit->text(), volts.ReadoutText(volts.Value(std::int16_t{-32768}))}) {
            EXPECT_LE(metrics.horizontalAdvance(text) + 4, room)
                << text.toStdString() << " in CH" << channel << ", " << edit->width() << " px";
        }
    }
    EXPECT_EQ(volts.ReadoutText(volts.Value(-7128)), "-0.7178 V");
    if (const QByteArray path = qgetenv("TRACELET_WINDOW_SCREENSHOT"); !path.isEmpty()) {
        Window().grab().save(QString::fromLocal8Bit(path));
    }
}

// The Statistics dock names the stretch its figures cover: the view, or the interval marks.
TEST_F(MeasureControlsTest, StatisticsSayWhichRangeTheyCover) {
    Start();
    Action("ShowStatistics")->trigger();
    auto* range = Find<QLabel>("StatisticsRange");
    program->plot.SetXMin(1000);
    program->plot.SetXSpan(1000);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return range->text() == "The view: samples 1000 to 2000"; }, 3000))
        << range->text().toStdString();

    QTest::mouseClick(Find<QToolButton>("ToolButton_Cursor"), Qt::LeftButton);
    const QRect area = program->plot.DataArea();
    auto* plot = Find<QWidget>("iPlot");
    std::vector<long long> marks;
    for (const int x : {area.left() + area.width() / 5, area.left() + area.width() / 2}) {
        const QPoint at(x + PlotController::kCursorOffsetPixels, area.center().y());
        QTest::mouseMove(plot, at);
        QTest::mouseDClick(plot, Qt::LeftButton, {}, at);
        marks.push_back(std::llround(program->traces[0].CursorX()));
    }
    const QString want =
        QStringLiteral("Between the interval marks: samples %1 to %2").arg(marks[0]).arg(marks[1]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return range->text() == want; }, 3000))
        << range->text().toStdString();
}

// Values outside any sense are refused with a message: a gain of 0, a sample period outside
// 1 ns .. 1 hour typed into the dialog or found in tracelet.ini.
TEST_F(MeasureControlsTest, SenselessGainsAndPeriodsAreRefusedWithAMessage) {
    Start();
    ChannelScalingDialog& scaling = *Window().findChild<ChannelScalingDialog*>();
    scaling.findChild<QLineEdit*>("GainEdit")->setText("0");
    EXPECT_FALSE(scaling.Scaling());
    EXPECT_EQ(scaling.findChild<QLabel*>("PreviewLabel")->text(),
              "A gain of 0 would read every word as the offset.");

    SamplePeriodDialog& period = *Window().findChild<SamplePeriodDialog*>();
    auto* edit = period.findChild<QLineEdit*>("PeriodEdit");
    auto* problem = period.findChild<QLabel*>("PeriodProblem");
    for (const char* text : {"0.0001", "3600000001", "-5", "0"}) {
        edit->setText(QString::fromLatin1(text));
        EXPECT_FALSE(period.Choice()) << text;
        EXPECT_EQ(problem->text(), SamplePeriod::SensibleRangeText()) << text;
    }
    for (const char* text : {"0.001", "3600000000", "1000", ""}) {
        edit->setText(QString::fromLatin1(text));
        EXPECT_TRUE(period.Choice()) << text;
    }
    CloseProgram();

    QFile ini(MeasureSettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[Channel2]\nGain=0\n[Time]\nPeriodSeconds=5e-12\n");
    ini.close();
    const qsizetype before = dialogs.Messages().size();
    Start();
    QTRY_COMPARE(dialogs.Messages().size(), before + 1);
    const QString message = dialogs.MessageTexts().last();
    EXPECT_TRUE(message.contains("CH2's scaling")) << message.toStdString();
    EXPECT_TRUE(message.contains("5e-12 s")) << message.toStdString();
    EXPECT_EQ(program->measurement.Scaling(1), ChannelScaling{});
    EXPECT_FALSE(program->measurement.Period().UserSeconds());
}

// The scaling dialog is wide enough for its whole caption, the channel's title included.
TEST_F(MeasureControlsTest, ScalingDialogCaptionIsNotCut) {
    Start();
    program->channelConfigs[2].Title =
        QStringLiteral("Motor temperature 2");  // 19, as a file may hold
    auto* dialog = Window().findChild<ChannelScalingDialog*>();
    WhenModalIsUp([dialog] { QTimer::singleShot(0, dialog, &QDialog::reject); });
    QTimer::singleShot(0, [&] {
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The caption and a title bar's icon and three buttons.
        EXPECT_GE(dialog->width(), QFontMetrics(bold).horizontalAdvance(dialog->windowTitle()) +
                                       4 * QFontMetrics(bold).height())
            << dialog->windowTitle().toStdString();
        dialog->reject();
    });
    Action("Ch3Scaling")->trigger();
    EXPECT_TRUE(dialog->windowTitle().contains("Motor temperature 2"));
}

}  // namespace
}  // namespace tracelet
