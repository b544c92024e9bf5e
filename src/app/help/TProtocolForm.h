#pragma once

#include <QDialog>
#include <QString>

namespace tracelet {

// "Communication Protocol": the link protocol from the target's side, followed by the reference
// firmware exactly as the firmware/ folder holds it. Read-only.
class TProtocolForm : public QDialog {
    Q_OBJECT
  public:
    explicit TProtocolForm(QWidget* parent = nullptr);

    // The whole help text: the frame descriptions, then every embedded firmware file.
    static QString HelpText();
};

}  // namespace tracelet
