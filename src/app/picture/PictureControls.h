#pragma once

#include "ExportPictureDialog.h"
#include "plot/PlotPicture.h"

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QMainWindow;

namespace tracelet {

class ChannelSeries;
class PlotModel;
class UserDialogs;
struct WindowParts;

// Pictures of the plot: File > "Export Picture..." (PNG or SVG by the file's extension, at a
// chosen size and palette, the open docks beside the plot when asked) and Edit > "Copy Picture"
// (an image at the plot's size on the clipboard, in the palette last chosen).
class PictureControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        PlotModel& plot;
        const ChannelSeries& series;
        UserDialogs& dialogs;
    };

    PictureControls(const WindowParts& window, Parts parts);

    // Asks for the choice and the file, then writes it.
    void ExportPicture();
    // Writes the picture to `path`; a failure gets the usual message and leaves no file.
    bool Write(const QString& path, const PictureChoice& choice);
    void CopyPicture();

  private:
    std::vector<QWidget*> OpenDocks() const;
    // The plot's size on the screen and the palette last chosen.
    PictureChoice Defaults() const;

    QMainWindow& window_;
    Parts parts_;
    PlotPicture picture_;
    ExportPictureDialog* dialog_;
    bool print_ = false;
    bool includeDocks_ = false;
};

}  // namespace tracelet
