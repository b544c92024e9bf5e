#pragma once

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"
#include "acquisition/LinkProtocol.h"
#include "app/help/TAboutBox.h"
#include "app/help/TProtocolForm.h"
#include "app/window/TForm1.h"
#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"
#include "plot/PlotModel.h"
#include "serial/PortSettings.h"
#include "serial/SerialPort.h"
#include "terminal/TSComAssistantForm.h"
#include "widgets/TCommForm.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tracelet {

class UserDialogs;

// The whole program's object graph, built once in this order: the shared values, the plot model,
// the port, the acquisition, then the main window, which reads the settings files; the other four
// windows follow when first asked for. Tests build their own, each with its own settings folder.
class Program {
  public:
    // config.dat is read from and written to settingsFolder, tracelet.ini at measureSettingsPath.
    // A workspace file, when given, is applied over both once the windows exist; one that does
    // not read is reported and the program starts as without it.
    Program(const QString& settingsFolder, UserDialogs& dialogs, const QString& measureSettingsPath,
            const QString& workspacePath = {});

    // Ends the program as File > Exit does, whichever window is in front: the other windows close
    // first (the terminal keeps its settings and ends its log), then the main window (the run
    // stops, the recording is committed, the settings are saved).
    void CloseAllWindows();

    PortSettings portSettings;
    LinkMode linkMode = LinkMode::Checksum;
    ChannelConfigs channelConfigs = DefaultChannelConfigs();
    ChannelTraces traces;
    PlotModel plot{traces};
    SerialPort port;
    AcquisitionRun run;
    // What tracelet.ini (or the workspace) held that made no sense, shown once the windows exist.
    QStringList refusedMeasureSettings;
    Measurement measurement;
    DerivedTraces derived{traces, measurement};
    TForm1 form1;

    // The other windows, built when first asked for: start-up pays for the main window alone.
    TCommForm& CommForm();
    TAboutBox& AboutBox();
    TProtocolForm& ProtocolForm();
    TSComAssistantForm& Terminal();

  private:
    UserDialogs& dialogs_;
    QString measureSettingsPath_;
    // Children of the main window, so they centre over it; being declared after it, they are
    // destroyed before it.
    std::unique_ptr<TCommForm> commForm_;
    std::unique_ptr<TAboutBox> aboutBox_;
    std::unique_ptr<TProtocolForm> protocolForm_;
    std::unique_ptr<TSComAssistantForm> terminal_;
};

}  // namespace tracelet
