#pragma once

#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"
#include "acquisition/LinkProtocol.h"
#include "app/help/TAboutBox.h"
#include "app/help/TProtocolForm.h"
#include "app/window/TForm1.h"
#include "measure/Measurement.h"
#include "plot/PlotModel.h"
#include "serial/PortSettings.h"
#include "serial/SerialPort.h"
#include "terminal/TSComAssistantForm.h"
#include "widgets/TCommForm.h"

#include <QString>
#include <QStringList>

namespace tracelet {

class UserDialogs;

// The whole program's object graph, built once in this order: the shared values, the plot model,
// the port, the acquisition, then the five windows (the main window first, so that it reads the
// settings file before any other window exists). Tests build their own, each with its own settings
// folder.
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
    TForm1 form1;
    TCommForm commForm;
    TAboutBox aboutBox;
    TProtocolForm protocolForm;
    TSComAssistantForm terminal;
};

}  // namespace tracelet
