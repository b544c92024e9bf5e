/*
 * Builds the program's objects, hands the main window the shared values and getters for the four
 * other windows, and shows the settings that did not read once the event loop runs. Those windows
 * are made on first request with the main window as parent; the comm form and the terminal are
 * also attached to it then. CloseAllWindows closes the shown ones among them before the main
 * window.
 */
#include "Program.h"

#include <QTimer>

#include "files/MeasureSettingsFile.h"

#include <initializer_list>

namespace tracelet {

Program::Program(const QString& settingsFolder, UserDialogs& dialogs,
                 const QString& measureSettingsPath, const QString& workspacePath)
    : port(portSettings, dialogs),
      run(traces, channelConfigs, port, linkMode, dialogs),
      measurement(LoadMeasureSettings(measureSettingsPath, &refusedMeasureSettings)),
      form1({portSettings,
             linkMode,
             channelConfigs,
             traces,
             port,
             run,
             plot,
             measurement,
             derived,
             dialogs,
             settingsFolder,
             measureSettingsPath,
             {[this]() -> TCommForm& { return CommForm(); },
              [this]() -> TAboutBox& { return AboutBox(); },
              [this]() -> TProtocolForm& { return ProtocolForm(); },
              [this]() -> TSComAssistantForm& { return Terminal(); }}}),
      dialogs_(dialogs),
      measureSettingsPath_(measureSettingsPath) {
    measurement.Follow(run);
    if (!workspacePath.isEmpty()) {
        // A workspace that does not open adds its message to the same list, so one box reports
        // both, one line each.
        if (const QString error = form1.OpenWorkspace(workspacePath); !error.isEmpty()) {
            refusedMeasureSettings.append(error);
        }
    }
    if (!refusedMeasureSettings.isEmpty()) {
        // Once the event loop runs: a message box's own loop during construction would take a
        // shutdown signal before anyone listens for it.
        QTimer::singleShot(0, &form1, [&dialogs, text = refusedMeasureSettings.join('\n')] {
            dialogs.ShowMessage(text);
        });
    }
}

void Program::CloseAllWindows() {
    for (QWidget* window : std::initializer_list<QWidget*>{terminal_.get(), protocolForm_.get(),
                                                           aboutBox_.get(), commForm_.get()}) {
        // A window never asked for is null and a hidden one has nothing to close; both are
        // skipped.
        if (window != nullptr && window->isVisible()) {
            window->close();
        }
    }
    form1.close();
}

TCommForm& Program::CommForm() {
    if (!commForm_) {
        commForm_ = std::make_unique<TCommForm>(portSettings, port, dialogs_, &form1);
        form1.AttachCommForm(*commForm_);
    }
    return *commForm_;
}

TAboutBox& Program::AboutBox() {
    if (!aboutBox_) {
        aboutBox_ = std::make_unique<TAboutBox>(&form1);
    }
    return *aboutBox_;
}

TProtocolForm& Program::ProtocolForm() {
    if (!protocolForm_) {
        protocolForm_ = std::make_unique<TProtocolForm>(&form1);
    }
    return *protocolForm_;
}

TSComAssistantForm& Program::Terminal() {
    if (!terminal_) {
        terminal_ =
            std::make_unique<TSComAssistantForm>(port, dialogs_, &form1, measureSettingsPath_);
        form1.AttachTerminal(*terminal_);
    }
    return *terminal_;
}

}  // namespace tracelet
