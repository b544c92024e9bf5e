#pragma once

#include <QDialog>
#include <QSize>

#include <optional>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace tracelet {

// What a picture of the plot is made of: the plot's size in pixels, the palette and whether the
// open docks go in beside it.
struct PictureChoice {
    QSize size;
    bool print = false;
    bool includeDocks = false;
};

// The "Export Picture" dialog: width and height, "Screen" or "Print" colours, and
// "Include open docks". The format follows the file name chosen afterwards.
class ExportPictureDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ExportPictureDialog(QWidget* parent = nullptr);

    // The choice the user confirmed, starting from `current`; nothing when cancelled.
    std::optional<PictureChoice> Edit(const PictureChoice& current);

  private:
    QSpinBox* width_;
    QSpinBox* height_;
    QComboBox* palette_;
    QCheckBox* includeDocks_;
};

}  // namespace tracelet
