#pragma once

#include "Macro.h"
#include "MacroRepeater.h"

#include <QWidget>

#include <array>
#include <cstddef>

class QPushButton;

namespace tracelet {

class SendPane;
class UserDialogs;
struct TerminalSettings;

// The row of macro buttons: a click sends the macro (or starts and stops a periodic one), a
// click on an empty one or a right click edits it. Macros go out through the send pane, so they
// never queue behind a write still on the line.
class MacroBar : public QWidget {
    Q_OBJECT
  public:
    MacroBar(SendPane& send, UserDialogs& dialogs, QWidget* parent);

    // Periodic macros stop (port closed, window closed).
    void StopAll();

    void ApplySettings(const TerminalSettings& settings);
    void StoreSettings(TerminalSettings& settings) const;

  signals:
    // A macro was edited: the settings should be saved.
    void Changed();
    // A short note for the status bar.
    void StatusMessage(const QString& text);

  private:
    void MacroClicked(std::size_t index);
    void SendMacro(std::size_t index);
    void EditMacro(std::size_t index);
    void ShowMacro(std::size_t index);

    SendPane& send_;
    UserDialogs& dialogs_;
    MacroSet macros_;
    MacroRepeater macroRepeater_;
    std::array<QPushButton*, kMacroCount> macroButtons_{};
};

}  // namespace tracelet
