#pragma once

#include "Macro.h"

#include <QDialog>

#include <cstddef>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace tracelet {

class UserDialogs;

// Edits one macro: its name, what it sends (hexadecimal or text, like the send box), an optional
// CRC16 and an optional period. OK keeps only a macro that can be sent: otherwise a message says
// why and the dialog stays open. "Clear" empties the macro.
class MacroDialog : public QDialog {
    Q_OBJECT
  public:
    MacroDialog(const Macro& macro, std::size_t index, UserDialogs& dialogs,
                QWidget* parent = nullptr);

    // The macro as accepted (undefined after Clear).
    const Macro& Result() const { return result_; }

    void accept() override;

  private:
    Macro Edited() const;

    UserDialogs& dialogs_;
    Macro result_;
    QLineEdit* nameEdit_ = nullptr;
    QPlainTextEdit* contentEdit_ = nullptr;
    QCheckBox* hexBox_ = nullptr;
    QCheckBox* crcBox_ = nullptr;
    QCheckBox* periodicBox_ = nullptr;
    QSpinBox* periodSpin_ = nullptr;
};

}  // namespace tracelet
