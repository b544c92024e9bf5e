#pragma once

#include <QObject>

class QAction;

namespace tracelet {

class DerivedDialog;
class DerivedTraces;
struct WindowParts;

// View > "Derived Channels...": the dialog that defines D1..D4, applied to the derived traces
// when the user accepts (the plot and every output follow them from there).
class DerivedControls : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        DerivedTraces& derived;
    };

    DerivedControls(const WindowParts& window, Parts parts);

    void Edit();
    QAction* EditAction() const { return edit_; }
    DerivedDialog* Dialog() const { return dialog_; }

  private:
    Parts parts_;
    QAction* edit_;
    DerivedDialog* dialog_;
};

}  // namespace tracelet
