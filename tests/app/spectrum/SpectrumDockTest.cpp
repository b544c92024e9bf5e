#include "AppTestHelpers.h"
#include "MainWindowFixture.h"
#include "PseudoTerminal.h"
#include "acquisition/LinkProtocol.h"
#include "app/spectrum/SpectrumDock.h"
#include "files/MeasureSettingsFile.h"
#include "plot/SpectrumView.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>
#include <numbers>

namespace tracelet {
namespace {

class SpectrumDockTest : public MainWindowTest {
  protected:
    // After the window's pre-fill: CH1 the DEMO sine (20000, 1000 samples a period) and CH2 its
    // square wave (+10000 / -10000, 400 samples), `count` points in view.
    void FillView(int count) {
        const auto first = static_cast<double>(program->traces.GetCount());
        for (int i = 0; i < count; ++i) {
            const double sine = 20000.0 * std::sin(2.0 * std::numbers::pi * i / 1000.0);
            const std::int16_t square = i % 400 < 200 ? 10000 : -10000;
            program->traces.AddPoint(first + i,
                                     {static_cast<std::int16_t>(std::lround(sine)), square, 0, 0});
        }
        View(first, count);
    }
    void View(double first, int count) {
        program->plot.SetXMin(first);
        program->plot.SetXSpan(count - 1);
    }
    void OpenDock() {
        Action("ShowSpectrum")->trigger();
        ASSERT_TRUE(Find<QDockWidget>("SpectrumDock")->isVisible());
    }
    QComboBox* Box(const QString& name) { return Find<QComboBox>(name); }
    bool PeakLineReads(const QString& text) {
        return QTest::qWaitFor([&] { return Find<QLabel>("SpectrumPeak")->text() == text; }, 3000);
    }
};

// View > Spectrum over real traces: the sine's peak in cycles per sample without a period, in Hz
// with a typed one, and the axis says which.
TEST_F(SpectrumDockTest, PeakFrequencyInHertzWithAPeriodInCyclesPerSampleWithout) {
    Start();
    FillView(8000);
    OpenDock();
    PickEntry(*Box("SpectrumChannel"), "CH1");
    PickEntry(*Box("SpectrumScale"), "Linear");
    EXPECT_TRUE(PeakLineReads("CH1: peak at 0.001 cycles/sample, 20000"))
        << Find<QLabel>("SpectrumPeak")->text().toStdString();
    auto* view = Find<SpectrumView>("SpectrumView");
    EXPECT_EQ(view->Picture().frequencyTitle, "Frequency [cycles/sample]");
    EXPECT_EQ(Find<QLabel>("SpectrumRange")->text(),
              "The view: samples 50000 to 57999; 8000 points, Hann window");

    program->measurement.SetUserPeriod(1e-3);
    EXPECT_TRUE(PeakLineReads("CH1: peak at 1 Hz, 20000"))
        << Find<QLabel>("SpectrumPeak")->text().toStdString();
    EXPECT_EQ(view->Picture().frequencyTitle, "Frequency [Hz]");
    EXPECT_FALSE(Find<QLabel>("SpectrumWarning")->isVisible());
}

// The square wave's spectrum as the user set it up: the pointer reads a bin, the CSV export holds
// the odd harmonics at a third and a fifth of the fundamental, and the choices come back at the
// next start.
TEST_F(SpectrumDockTest, SquareWaveExportsItsHarmonicsAndTheChoicesAreKept) {
    Start();
    FillView(8000);
    OpenDock();
    PickEntry(*Box("SpectrumChannel"), "CH2");
    PickEntry(*Box("SpectrumWindow"), "Flat top");
    PickEntry(*Box("SpectrumScale"), "Linear");
    PickEntry(*Box("SpectrumAmplitude"), "RMS");
    // The sampled square's fundamental: 12732.5 peak, 9003.26 RMS.
    auto* peak = Find<QLabel>("SpectrumPeak");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peak->text().startsWith("CH2: peak at 0.0025 cycles/sample, 9003."); }, 3000))
        << peak->text().toStdString();
    EXPECT_TRUE(peak->text().endsWith(" rms"));

    const QString path = folder.filePath("spectrum.csv");
    dialogs.QueueFileAnswer(path);
    Find<QPushButton>("SpectrumExportCsv")->click();
    ASSERT_TRUE(dialogs.Messages().empty()) << dialogs.MessageTexts().join(",").toStdString();
    const QStringList lines = QString::fromUtf8(ReadFile(path)).split('\n');
    ASSERT_EQ(lines.size(), 1 + 4001 + 1);
    EXPECT_EQ(lines[0], "frequency [cycles/sample],CH2 [rms]");
    const auto row = [&](int bin) { return lines[1 + bin].split(','); };
    EXPECT_EQ(row(20)[0], "0.0025");
    const double fundamental = row(20)[1].toDouble();
    EXPECT_NEAR(fundamental, 9003.26, 0.1);
    EXPECT_NEAR(row(60)[1].toDouble() / fundamental, 1.0 / 3.0, 2e-3);
    EXPECT_NEAR(row(100)[1].toDouble() / fundamental, 1.0 / 5.0, 2e-3);
    EXPECT_LT(row(40)[1].toDouble() / fundamental, 1e-3);

    // The pointer over the view's middle reads the bin nearest to it, as exported.
    auto* view = Find<SpectrumView>("SpectrumView");
    const QPoint middle = SpectrumRenderer::DataArea(view->rect()).center();
    const std::optional<std::size_t> bin = view->BinAt(middle);
    ASSERT_TRUE(bin);
    EXPECT_NEAR(static_cast<double>(*bin), 2000.0, 4000.0 / view->width());
    QMouseEvent move(QEvent::MouseMove, middle, view->mapToGlobal(middle), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QStringList at = row(static_cast<int>(*bin));
    EXPECT_EQ(Find<QLabel>("SpectrumReadout")->text(),
              QStringLiteral("%1 cycles/sample   CH2 %2 rms")
                  .arg(QString::number(at[0].toDouble(), 'g', 6),
                       QString::number(at[1].toDouble(), 'g', 5)));

    CloseProgram();
    const SpectrumSettings kept = LoadMeasureSettings(MeasureSettingsPath()).Spectrum;
    EXPECT_EQ(kept, (SpectrumSettings{1, SpectrumWindow::FlatTop, SpectrumAmplitude::Rms,
                                      SpectrumScale::Linear}));
    Start();
    OpenDock();
    EXPECT_EQ(Box("SpectrumChannel")->currentText(), "CH2");
    EXPECT_EQ(Box("SpectrumWindow")->currentText(), "Flat top");
    EXPECT_EQ(Box("SpectrumAmplitude")->currentText(), "RMS");
    EXPECT_EQ(Box("SpectrumScale")->currentText(), "Linear");
}

// A target on a pseudo-terminal sends a frame that fails its test: a view that holds the gap is
// marked, one beside it is not.
TEST_F(SpectrumDockTest, ARangeWithAFailedFrameTestIsMarked) {
    testing::PseudoTerminal pty;
    ASSERT_TRUE(pty.IsValid());
    Start();
    program->linkMode = LinkMode::Crc16;
    program->portSettings.DevicePath = pty.SlavePath();
    Edit("Edit1")->setText("20000000");
    OpenDock();
    Button("Run")->click();
    ASSERT_TRUE(program->run.IsRunning());
    const double first = program->traces.GetCount();
    pty.ReceiveAtLeast(18);
    QByteArray frames;
    for (int i = 0; i < 2001; ++i) {
        std::uint8_t bytes[10] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
        WriteTrailer(bytes, 8, LinkMode::Crc16);
        if (i == 1500) {
            bytes[4] ^= 0x01;  // lost on the line
        }
        frames.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    frames += QByteArray(1, '\0');
    // In pieces the pty takes whole, while the window reads them.
    for (qsizetype at = 0; at < frames.size(); at += 1000) {
        pty.Send(frames.mid(at, 1000));
        QTest::qWait(25);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->traces.GetCount() >= first + 2000; }, 5000));
    Button("Stop")->click();
    EXPECT_EQ(program->traces.GetCount(), first + 2000);

    auto* warning = Find<QLabel>("SpectrumWarning");
    View(first, 1000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Find<QLabel>("SpectrumRange")->text().contains("samples 50000 to 50999"); },
        3000));
    EXPECT_FALSE(warning->isVisible());
    View(first + 1000, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warning->isVisible(); }, 3000));
    EXPECT_EQ(warning->text(),
              "Frame tests failed in this range: a frame may be missing, so the spectrum is not "
              "exact.");
}

}  // namespace
}  // namespace tracelet
