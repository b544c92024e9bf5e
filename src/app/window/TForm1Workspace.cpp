// The main window's side of workspaces: the setup its controls show, and another one applied
// through the same paths the user's own changes take.
#include "ChannelEdits.h"
#include "TForm1.h"
#include "app/trigger/TriggerControls.h"
#include "app/variables/VariablesControls.h"
#include "app/workspace/WorkspaceControls.h"
#include "measure/Measurement.h"
#include "plot/PlotWidget.h"
#include "terminal/TSComAssistantForm.h"

#include <QCheckBox>
#include <QLabel>

namespace tracelet {

QString TForm1::OpenWorkspace(const QString& path) {
    return workspaceControls_->Open(path);
}

Workspace TForm1::CurrentWorkspace() {
    return {{parts_.channelConfigs, parts_.portSettings, parts_.linkMode},
            parts_.measurement.Settings(),
            EncodeTerminalSettings(parts_.windows.terminal().CurrentSettings())};
}

void TForm1::ApplyWorkspace(const Workspace& workspace, const QString& path) {
    parts_.portSettings = workspace.Setup.Port;
    statusPanel1_->setText(BuildPortSummary(parts_.portSettings));
    if (IsCrc16(workspace.Setup.Mode)) {
        ComChkCrcClick();
    } else {
        ComChkSumClick();
    }
    parts_.channelConfigs = workspace.Setup.Channels;
    ShowChannelConfigs();
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        // A box that changes shows or hides its trace as a click does.
        checkBoxes_[channel]->setChecked(parts_.channelConfigs[channel].Enabled != 0);
    }
    parts_.measurement.SetSettings(workspace.Measure);
    triggerControls_->ShowSettings(workspace.Measure.Trigger);
    // After the addresses, so that channels following a variable by name move to it now.
    variablesControls_->Follow(workspace.Measure.Variables);
    parts_.windows.terminal().UseSettings(LoadTerminalSettings(path));
    iPlot->RequestRepaint();
}

}  // namespace tracelet
