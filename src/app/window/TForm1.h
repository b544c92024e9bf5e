#pragma once

#include "acquisition/ChannelConfig.h"
#include "acquisition/ChannelTraces.h"
#include "acquisition/LinkProtocol.h"
#include "common/UserDialogs.h"
#include "files/AtomicSave.h"
#include "files/ExportDescription.h"
#include "measure/DerivedSeries.h"
#include "measure/TraceSeries.h"
#include "plot/PlotController.h"
#include "serial/PortSettings.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;

namespace tracelet {

class AcquisitionRun;
class AddressEdit;
class DerivedTraces;
class ExitLineEdit;
class MeasureControls;
class Measurement;
class PlotModel;
class PlotWidget;
class SerialPort;
class TAboutBox;
class TCommForm;
class TProtocolForm;
class TSComAssistantForm;
class TitleEdit;
class TriggerControls;
class UserDialogs;
class VariablesControls;
class WorkspaceControls;
struct Workspace;

// The main window: toolbar, menus, plot panel, the channel controls, RUN/STOP and the status
// bar. It wires the controls to the acquisition, the files and the other windows and keeps no
// program state of its own beyond what its controls show.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // The program's shared values, created by the caller before the window and outliving it.
    // The other windows, each built when it is first asked for, so that start-up pays for the
    // main window alone.
    struct OtherWindows {
        std::function<TCommForm&()> commForm;
        std::function<TAboutBox&()> aboutBox;
        std::function<TProtocolForm&()> protocolForm;
        std::function<TSComAssistantForm&()> terminal;
    };

    struct Parts {
        PortSettings& portSettings;
        LinkMode& linkMode;
        ChannelConfigs& channelConfigs;
        ChannelTraces& traces;
        SerialPort& port;
        AcquisitionRun& run;
        PlotModel& plot;
        Measurement& measurement;
        DerivedTraces& derived;
        UserDialogs& dialogs;
        QString settingsFolder;       // where config.dat is read at start and written at close
        QString measureSettingsPath;  // tracelet.ini, read at start and written at close
        OtherWindows windows;
    };

    static constexpr int kMinimumWidth = 1024;
    static constexpr int kMinimumHeight = 660;

    // Builds the window and runs the start-up: prepares the traces, reads config.dat and shows
    // what it holds.
    explicit TForm1(Parts parts);
    ~TForm1() override;

    // Wires the port settings dialog and the terminal to this window once they are built.
    void AttachCommForm(TCommForm& commForm);
    void AttachTerminal(TSComAssistantForm& terminal);

    // The text of the status bar's panels.
    QString StatusPanelText(int panel) const;

    // Sets everything up as the workspace file says, as File > "Open Workspace..." does; the
    // message saying why not when it does not read, with nothing changed.
    QString OpenWorkspace(const QString& path);

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildCentralArea();
    QWidget* BuildChannelGroup(std::size_t channel);
    QWidget* BuildOthersGroup();
    void BuildStatusBar();
    // Each feature's controls attach themselves to the window's parts.
    void BuildFeatures();
    QAction* NewAction(const QString& name, const QString& text,
                       const std::function<void()>& handler);

    // Start-up and shutdown.
    QString SettingsFilePath() const;
    void FormCreate();
    void ShowLoadedSettings();
    // The setup as the controls show it, and another one shown in them (TForm1Workspace.cpp).
    Workspace CurrentWorkspace();
    void ApplyWorkspace(const Workspace& workspace, const QString& path);
    void FormClose();

    // Acquisition.
    void RunClick();
    void StopClick();
    void RunningChanged(bool running);
    bool LeaveAddressEditsForRun();
    void EditExit(std::size_t channel);
    void CheckBoxClick(std::size_t channel, bool ticked);
    std::array<bool, kChannelCount> TickedBoxes() const;

    // Files.
    void ToolButton_SaveClick();
    void ToolButton_OpenClick();
    void SaveforMatlabAna1Click();
    using ExportSave =
        std::function<SaveResult(const QString&, const ChannelTraces&, const ExportDescription&)>;
    // File > Export CSV / Export MATLAB: engineering values, time, titles, units, addresses.
    void ExportClick(const FileDialogOptions& dialog, const ExportSave& save);
    // Titles as typed, scalings and period as the measurement has them.
    ExportDescription ExportedDescription() const;
    bool RefuseWhileRunning();
    void ShowChannelConfigs();

    // Plot: the toolbar, the View menu, the popup menu, the readouts and the plot's events.
    void WirePlot();
    void WirePlotAction(QAction* action, void (PlotController::*handler)());
    void MirrorToolbarState();
    void ShowReadouts(int x);
    void Edit5Exit();
    void iPlotDblClick();

    // Menus.
    void ComChkSumClick();
    void ComChkCrcClick();
    void CommunicationNoSetup1Click();
    void DuzEzoruZevazired1Click();
    void Calc1Click();
    void Notepad1Click();
    void About1Click();
    void CommunicationProcole1Click();
    void Exit1Click();

    // Runs a handler so that no exception leaves it: its text is shown and the program goes on.
    void Guarded(const std::function<void()>& handler);

    Parts parts_;
    // The channels as the analysis docks read them: CH1..CH4, then the derived channels in use.
    TraceSeries traceSeries_{parts_.traces, parts_.channelConfigs, parts_.measurement};
    DerivedSeries channelSeries_{traceSeries_, parts_.derived};
    PlotController plotController_;
    QTimer Timer1;
    MeasureControls* measureControls_ = nullptr;
    TriggerControls* triggerControls_ = nullptr;
    VariablesControls* variablesControls_ = nullptr;
    WorkspaceControls* workspaceControls_ = nullptr;

    // Menu entries and the toolbar buttons that share them.
    QAction* LoadData1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* SaveforMatlabAna1 = nullptr;
    QAction* ExportCsv1 = nullptr;
    QAction* ExportMatlab1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* CommunicationNoSetup1 = nullptr;
    QAction* ComChkSum = nullptr;
    QAction* ComChkCrc = nullptr;
    QAction* UnZoom = nullptr;
    QAction* ReZoom = nullptr;
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* XZoomIn = nullptr;
    QAction* XAxisZoomOut = nullptr;
    QAction* YAxisZoomIn = nullptr;
    QAction* YAxisZoomOut = nullptr;
    QAction* ZoomFit1 = nullptr;
    QAction* ZoomAll1 = nullptr;
    QAction* Hex1 = nullptr;
    QAction* Dec1 = nullptr;
    QAction* DuzEzoruZevazired1 = nullptr;
    QAction* Calc1 = nullptr;
    QAction* Notepad1 = nullptr;
    QAction* About1 = nullptr;
    QAction* CommunicationProcole1 = nullptr;
    QAction* Resume = nullptr;
    QAction* Pause = nullptr;
    QAction* Move = nullptr;
    QAction* ZoomAxis = nullptr;
    QAction* Sel = nullptr;
    QAction* ZoomSel = nullptr;
    QAction* Cursor = nullptr;

    QMenu* File1 = nullptr;
    QMenu* Setup1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* fileEntriesEnd_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    PlotWidget* iPlot = nullptr;
    QMenu* PopupMenu1 = nullptr;
    std::array<QGroupBox*, kChannelCount> channelGroups_{};
    std::array<AddressEdit*, kChannelCount> addressEdits_{};
    std::array<QCheckBox*, kChannelCount> checkBoxes_{};
    std::array<TitleEdit*, kChannelCount> titleEdits_{};
    std::array<QLineEdit*, kChannelCount> dataEdits_{};
    std::array<QAction*, kChannelCount> showOnPlot_{};
    QPushButton* Run = nullptr;
    QPushButton* Stop = nullptr;
    ExitLineEdit* Edit5 = nullptr;
    QLineEdit* TimeIntervalEdit = nullptr;
    QGridLayout* othersGrid_ = nullptr;
    QLabel* statusPanel0_ = nullptr;
    QLabel* statusPanel1_ = nullptr;
};

}  // namespace tracelet
