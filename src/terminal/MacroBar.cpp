/*
 * Owns the eight macros and their buttons, sends each through the send pane and edits each in a
 * MacroDialog. A click sends once, starts or stops a periodic macro in the MacroRepeater, or opens
 * the editor on an empty slot; a right click always edits. The repeater asks the send pane whether
 * the line is busy, is told when the line frees and stops altogether when the pane stalls. Loaded
 * settings and each edit land in macros_, are redrawn on the buttons by ShowMacro, and an edit
 * emits Changed so the settings get saved.
 */
#include "MacroBar.h"

#include "MacroDialog.h"
#include "SendFrame.h"
#include "SendPane.h"
#include "TerminalControls.h"
#include "TerminalSettings.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tracelet {

MacroBar::MacroBar(SendPane& send, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      send_(send),
      dialogs_(dialogs),
      macroRepeater_([this] { return send_.LineBusy(); },
                     [this](std::size_t index) { SendMacro(index); }, this) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        auto* button = Named(new QPushButton(this), QStringLiteral("MacroButton%1").arg(i + 1));
        // A right click then emits customContextMenuRequested, which opens the editor instead of a
        // menu.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        button->setMinimumWidth(60);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, i] { MacroClicked(i); });
        connect(button, &QPushButton::customContextMenuRequested, this,
                [this, i] { EditMacro(i); });
        macroButtons_[i] = button;
        row->addWidget(button);
    }
    connect(&macroRepeater_, &MacroRepeater::RunningChanged, this,
            [this](std::size_t index, bool running) { macroButtons_[index]->setChecked(running); });
    connect(&send_, &SendPane::LineFreed, &macroRepeater_, &MacroRepeater::LineFreed);
    connect(&send_, &SendPane::Stalled, &macroRepeater_, &MacroRepeater::StopAll);
}

void MacroBar::StopAll() {
    macroRepeater_.StopAll();
}

void MacroBar::ApplySettings(const TerminalSettings& settings) {
    macros_ = settings.macros;
    // Redraws every button, so each caption, tooltip and checkable state follows the macros just
    // loaded.
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        ShowMacro(i);
    }
}

void MacroBar::StoreSettings(TerminalSettings& settings) const {
    settings.macros = macros_;
}

void MacroBar::ShowMacro(std::size_t index) {
    const Macro& macro = macros_[index];
    QPushButton* button = macroButtons_[index];
    button->setText(MacroCaption(macro, index));
    // Only a periodic macro's button is checkable, and then its checked state shows whether its
    // timer runs.
    button->setCheckable(macro.IsPeriodic());
    button->setChecked(macroRepeater_.IsRunning(index));
    // An empty slot gets only the set-up hint; its click opens the editor instead.
    if (!macro.IsDefined()) {
        button->setToolTip(QStringLiteral("Click to set up this macro"));
        return;
    }
    QString tip = SendInputLabel({macro.content, macro.format, macro.crc});
    if (macro.IsPeriodic()) {
        tip += QStringLiteral("\nEvery %1 ms: click to start, click again to stop")
                   .arg(macro.periodMs);
    }
    button->setToolTip(tip + QStringLiteral("\nRight click to edit"));
}

void MacroBar::MacroClicked(std::size_t index) {
    const Macro& macro = macros_[index];
    // An empty slot opens the editor even on a left click.
    if (!macro.IsDefined()) {
        EditMacro(index);
        return;
    }
    if (macro.IsPeriodic()) {
        if (macroRepeater_.IsRunning(index)) {
            macroRepeater_.Stop(index);
        } else {
            macroRepeater_.Start(index, macro.periodMs);
            // The first frame goes at the click; the period paces the following ones.
            SendMacro(index);
        }
        return;
    }
    if (send_.LineBusy()) {
        // Never queued behind a write still on the line.
        emit StatusMessage(
            QStringLiteral("The line is busy: %1 was not sent.").arg(MacroCaption(macro, index)));
        return;
    }
    SendMacro(index);
}

void MacroBar::SendMacro(std::size_t index) {
    // Every macro was checked for every line break when it was kept, so this cannot refuse.
    const SendFrameResult frame = MacroFrame(macros_[index], send_.CurrentLineEnding());
    if (frame.error == SendFrameError::None) {
        // A frame that fails to build sends nothing.
        send_.SendUnlessBusy(frame.frame);
    }
}

void MacroBar::EditMacro(std::size_t index) {
    // Edits a copy: macros_ changes only when the dialog is accepted.
    MacroDialog dialog(macros_[index], index, dialogs_, window());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The old timer stops before the macro is replaced, so a running repeat cannot go on with the
    // old period or content; the edited macro starts only at its next click, and ShowMacro then
    // unchecks its button.
    macroRepeater_.Stop(index);
    macros_[index] = dialog.Result();
    ShowMacro(index);
    emit Changed();
}

}  // namespace tracelet
