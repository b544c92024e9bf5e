#include "Program.h"

#include <QTimer>

#include "files/MeasureSettingsFile.h"

#include <initializer_list>

namespace tracelet {

// The secondary windows are children of the main window, so they centre over it; being declared
// after it, they are destroyed before it.
Program::Program(const QString& settingsFolder, UserDialogs& dialogs,
                 const QString& measureSettingsPath, const QString& workspacePath)
    : port(portSettings, dialogs),
      run(traces, channelConfigs, port, linkMode, dialogs),
      measurement(LoadMeasureSettings(measureSettingsPath, &refusedMeasureSettings)),
      form1({portSettings, linkMode, channelConfigs, traces, port, run, plot, measurement, dialogs,
             settingsFolder, measureSettingsPath}),
      commForm(portSettings, port, dialogs, &form1),
      aboutBox(&form1),
      protocolForm(&form1),
      terminal(port, dialogs, &form1, measureSettingsPath) {
    measurement.Follow(run);
    form1.AttachCommForm(commForm);
    form1.AttachWindows(aboutBox, protocolForm, terminal);
    if (!workspacePath.isEmpty()) {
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
    for (QWidget* window :
         std::initializer_list<QWidget*>{&terminal, &protocolForm, &aboutBox, &commForm}) {
        if (window->isVisible()) {
            window->close();
        }
    }
    form1.close();
}

}  // namespace tracelet
