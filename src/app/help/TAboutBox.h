#pragma once

#include <QDialog>

namespace tracelet {

// "About": the emblem, the program's name and its version; OK (the default button) closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace tracelet
