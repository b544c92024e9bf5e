#include "MainWindowFixture.h"
#include "app/picture/PictureControls.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QXmlStreamReader>

namespace tracelet {
namespace {

// The DEMO sine on CH1 alone, stopped after a second's worth of points.
class PictureTest : public MainWindowTest {
  protected:
    void RunSine() {
        Start();
        for (int channel = 2; channel <= 4; ++channel) {
            Box(channel)->click();
        }
        program->channelConfigs[0].Title = "Sine";
        program->portSettings.DevicePath = kDemoDevice;
        program->portSettings.BaudRate = 625000;
        Edit("Edit1")->setText("20000000");
        Button("Run")->click();
        ASSERT_TRUE(program->run.IsRunning()) << dialogs.MessageTexts().join(", ").toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return program->traces.GetCount() > 51000; }, 10000));
        Button("Stop")->click();
    }
    PictureControls* Pictures() { return Window().findChild<PictureControls*>(); }
    bool HasPixel(const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }
};

// A PNG at the chosen size in either palette: its background and CH1's trace colour in it; the
// open docks widen it when asked for.
TEST_F(PictureTest, PngHasTheChosenSizeAndPalette) {
    RunSine();
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "screen");
        const PlotPalette palette = print ? PlotPalette::Print() : PlotPalette::Screen();
        const QString path = folder.filePath(print ? "print.png" : "screen.png");
        ASSERT_TRUE(Pictures()->Write(path, {QSize(640, 360), print, false}));
        const QImage image(path);
        ASSERT_EQ(image.size(), QSize(640, 360));
        EXPECT_EQ(image.pixel(1, 1), palette.background.rgb());
        EXPECT_TRUE(HasPixel(image, palette.Trace(0).rgb())) << "CH1's trace";
    }
    EXPECT_EQ(PlotPalette::Print().Trace(1), QColor(0xB8, 0x86, 0x0B)) << "yellow turns dark gold";

    Action("ShowXy")->trigger();
    const QString withDocks = folder.filePath("docks.png");
    ASSERT_TRUE(Pictures()->Write(withDocks, {QSize(640, 360), false, true}));
    EXPECT_GT(QImage(withDocks).height(), 360) << "the XY dock below the plot";
    EXPECT_TRUE(dialogs.MessageTexts().isEmpty())
        << dialogs.MessageTexts().join(", ").toStdString();
}

// An SVG is well-formed XML whose legend names the visible channel.
TEST_F(PictureTest, SvgIsXmlWithTheLegend) {
    RunSine();
    const QString path = folder.filePath("plot.svg");
    ASSERT_TRUE(Pictures()->Write(path, {QSize(800, 400), true, false}));
    const QByteArray svg = ReadFile(path);
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        xml.readNext();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(svg.contains(">Sine<")) << "the legend's title";
}

// Edit (added after File) > Copy Picture puts an image of the plot's size on the clipboard.
TEST_F(PictureTest, CopyPicturePutsAnImageOnTheClipboard) {
    RunSine();
    const QList<QAction*> menus = Window().menuBar()->actions();
    ASSERT_GE(menus.size(), 2);
    EXPECT_EQ(menus[1]->menu()->objectName(), "Edit1");
    EXPECT_TRUE(menus[1]->menu()->actions().contains(Action("CopyPicture")));
    QGuiApplication::clipboard()->clear();
    Action("CopyPicture")->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), program->plot.PlotSize());
}

// A file that cannot be written, or a name that is no picture format, gets a message and leaves
// no file.
TEST_F(PictureTest, AFailedWriteReportsAndLeavesNoFile) {
    RunSine();
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {folder.filePath("missing/plot.png"), "Can't write file"},
        {folder.filePath("plot.txt"), ".png or .svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        dialogs.Clear();
        EXPECT_FALSE(Pictures()->Write(c.path, {QSize(400, 300), false, false}));
        ASSERT_EQ(dialogs.MessageTexts().size(), 1);
        EXPECT_TRUE(dialogs.MessageTexts()[0].contains(c.message));
        EXPECT_TRUE(dialogs.MessageTexts()[0].contains(QFileInfo(c.path).fileName()));
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }
}

}  // namespace
}  // namespace tracelet
