/*
 * Builds and runs the main window: actions, menus, toolbar, the plot above a fixed-height panel of
 * four channel groups plus RUN/STOP and "Others", and a two-panel status bar. The constructor's
 * order matters: actions exist before menus and toolbar add them, and the channel group widgets
 * exist before BuildFeatures bundles them into WindowParts for the feature controllers. Settings
 * load in FormCreate at start and save in FormClose. Edits, boxes and titles write into
 * parts_.channelConfigs as the user works, and that is what gets saved and exported. Every
 * user-triggered handler runs through Guarded, which turns exceptions into message boxes.
 */
#include "TForm1.h"

#include "ChannelEdits.h"
#include "Icons.h"
#include "ToolLauncher.h"
#include "WindowParts.h"
#include "acquisition/AcquisitionRun.h"
#include "acquisition/ChannelAddress.h"
#include "app/derived/DerivedControls.h"
#include "app/help/TAboutBox.h"
#include "app/help/TProtocolForm.h"
#include "app/measure/MeasureControls.h"
#include "app/picture/PictureControls.h"
#include "app/recording/RecorderControls.h"
#include "app/spectrum/SpectrumControls.h"
#include "app/target/TargetControls.h"
#include "app/target/WriteControls.h"
#include "app/trigger/TriggerControls.h"
#include "app/variables/VariablesControls.h"
#include "app/workspace/WorkspaceControls.h"
#include "app/xy/XyControls.h"
#include "common/UserDialogs.h"
#include "files/ApplyCapture.h"
#include "files/FileFormats.h"
#include "files/FileMessages.h"
#include "files/MeasureSettingsFile.h"
#include "files/NativePath.h"
#include "files/SettingsFile.h"
#include "files/SettingsLocation.h"
#include "measure/Measurement.h"
#include "plot/PlotColors.h"
#include "plot/PlotWidget.h"
#include "serial/SerialPort.h"
#include "terminal/TSComAssistantForm.h"
#include "widgets/CentreOnScreen.h"
#include "widgets/TCommForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace tracelet {

namespace {

// Window captions: idle, while a run is going, and prefixed to the file path after a successful
// open or save.
const QString kIdleCaption = QStringLiteral("Tracelet");
const QString kRunningCaption = QStringLiteral("Tracelet  ---  Running...");
const QString kFileCaptionPrefix = QStringLiteral("Tracelet--");
const QString kPleaseStopFirst = QStringLiteral("Please Stop First!!!");
// Shown as the hint of the analysis export entry.
const QString kMatlabHint =
    QStringLiteral("Format: n+Ch1D1+...Ch1Dn+Ch2D1+...Ch2Dn+Ch3D1+...Ch3Dn+Ch4D1+...Ch4Dn,");

// A save dialog of the format: its filter, its extension added to a bare name.
FileDialogOptions SaveDialog(FileFormat format) {
    // The third field is true, so a bare file name gets the format's extension.
    const FileFormatInfo& info = FileFormatInfoOf(format);
    return {info.filter, info.extension, true};
}

const FileDialogOptions kCaptureSaveDialog = SaveDialog(FileFormat::CaptureFile);
// Opening uses the combined load filter with "scd" as its extension. Unlike the save dialogs, it
// passes false in the field that SaveDialog sets true.
const FileDialogOptions kCaptureOpenDialog{LoadFilter(), QStringLiteral("scd"), false};
const FileDialogOptions kExportSaveDialog = SaveDialog(FileFormat::AnalysisExport);
const FileDialogOptions kCsvExportDialog = SaveDialog(FileFormat::Csv);
const FileDialogOptions kMatlabExportDialog = SaveDialog(FileFormat::Matlab);

// A channel group's caption takes its trace's colour. Pure yellow is unreadable on the light
// panel, so the caption uses a darker shade of the same hue.
QColor GroupCaptionColour(std::size_t channel) {
    const QColor trace = PlotColors::Trace(static_cast<int>(channel));
    // The comparison is exact, so only pure yellow is darkened; darker(135) divides its value by
    // 1.35.
    return trace == QColor(Qt::yellow) ? trace.darker(135) : trace;
}

// Pixel sizes: every toolbar button is fixed at 39 × 38, and the control panel at 93 high.
constexpr int kToolButtonWidth = 39;
constexpr int kToolButtonHeight = 38;
constexpr int kStatusPanel0Width = 500;
constexpr int kControlPanelHeight = 93;

// Sets the same text as tooltip and status tip. The status tip reaches panel 0 through event().
void SetHint(QWidget& widget, const QString& hint) {
    widget.setToolTip(hint);
    widget.setStatusTip(hint);
}

void SetHint(QAction& action, const QString& hint) {
    action.setToolTip(hint);
    action.setStatusTip(hint);
}

// An array of make(0), make(1), ...: the channel groups hold references, so they are built whole.
template <typename Make, std::size_t... Index>
auto ArrayOf(const Make& make, std::index_sequence<Index...>) {
    return std::array{make(Index)...};
}

}  // namespace

// plotController_ is built from parts_ after the move, so parts_ must be declared before it for
// the moved-in members to be the ones referenced.
TForm1::TForm1(Parts parts)
    : parts_(std::move(parts)), plotController_(parts_.plot, parts_.dialogs) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kIdleCaption);
    setWindowIcon(QIcon(MakeEmblem(64, 56)));

    // Actions must exist before the menus and toolbar add them. The channel groups, menus and
    // status bar must exist before BuildFeatures hands references to them out.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildCentralArea();
    BuildStatusBar();
    BuildFeatures();

    // Starts at the minimum size, centred.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    CentreOnScreen(*this);

    // Connected only after the Run and Stop buttons exist, since RunningChanged switches them.
    connect(&parts_.run, &AcquisitionRun::RunningChanged, this, &TForm1::RunningChanged);
    WirePlot();
    // The port summary is shown after FormCreate, because a loaded settings file may have replaced
    // parts_.portSettings.
    FormCreate();
    statusPanel1_->setText(BuildPortSummary(parts_.portSettings));
    // After config.dat, so that channels following a variable by name move to its address now.
    variablesControls_->OpenRemembered();
}

TForm1::~TForm1() = default;

// Every action is parented to the window. With a null handler nothing is connected here. A handler
// is copied into the lambda and runs inside Guarded.
QAction* TForm1::NewAction(const QString& name, const QString& text,
                           const std::function<void()>& handler) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (handler) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
    }
    return action;
}

void TForm1::BuildActions() {
    LoadData1 = NewAction(QStringLiteral("LoadData1"), QStringLiteral("&Open"),
                          [this] { ToolButton_OpenClick(); });
    LoadData1->setIconText(QStringLiteral("Open"));
    LoadData1->setIcon(MakeIcon(IconKind::Open));
    SetHint(*LoadData1, QStringLiteral("Open File"));

    Save1 = NewAction(QStringLiteral("Save1"), QStringLiteral("&Save"),
                      [this] { ToolButton_SaveClick(); });
    Save1->setIconText(QStringLiteral("Save"));
    Save1->setIcon(MakeIcon(IconKind::Save));
    SetHint(*Save1, QStringLiteral("Save Data To File"));

    SaveforMatlabAna1 =
        NewAction(QStringLiteral("SaveforMatlabAna1"), QStringLiteral("Save for Matlab Analysis"),
                  [this] { SaveforMatlabAna1Click(); });
    SaveforMatlabAna1->setIcon(MakeIcon(IconKind::Editor));
    SetHint(*SaveforMatlabAna1, kMatlabHint);

    ExportCsv1 = NewAction(QStringLiteral("ExportCsv1"), QStringLiteral("Export &CSV..."), [this] {
        ExportClick(kCsvExportDialog, FileFormatInfoOf(FileFormat::Csv).save);
    });
    SetHint(*ExportCsv1, QStringLiteral("Engineering values with time, titles, units and "
                                        "addresses, for spreadsheets and scripts"));
    ExportMatlab1 = NewAction(
        QStringLiteral("ExportMatlab1"), QStringLiteral("Export &MATLAB..."),
        [this] { ExportClick(kMatlabExportDialog, FileFormatInfoOf(FileFormat::Matlab).save); });
    SetHint(*ExportMatlab1, QStringLiteral("A MATLAB file with the raw words, engineering values, "
                                           "time, titles, units and addresses"));

    Exit1 = NewAction(QStringLiteral("Exit1"), QStringLiteral("&Exit"), [this] { Exit1Click(); });
    Exit1->setIcon(MakeIcon(IconKind::Exit));

    CommunicationNoSetup1 =
        NewAction(QStringLiteral("CommunicationNoSetup1"), QStringLiteral("Communication &Setup"),
                  [this] { CommunicationNoSetup1Click(); });
    CommunicationNoSetup1->setIcon(MakeIcon(IconKind::Settings));

    // An exclusive group, so exactly one link mode is marked. Checksum is marked until settings
    // say otherwise.
    auto* linkModes = new QActionGroup(this);
    ComChkSum = NewAction(QStringLiteral("ComChkSum"), QStringLiteral("Check Sum"),
                          [this] { ComChkSumClick(); });
    ComChkCrc = NewAction(QStringLiteral("ComChkCrc"), QStringLiteral("CRC16 "),
                          [this] { ComChkCrcClick(); });
    for (QAction* action : {ComChkSum, ComChkCrc}) {
        action->setCheckable(true);
        linkModes->addAction(action);
    }
    ComChkSum->setChecked(true);

    // One row per view and toolbar action: where to store it, its object name, menu text, toolbar
    // icon text, hint and picture.
    struct ViewEntry {
        QAction** action;
        const char* name;
        const char* menuCaption;
        const char* buttonCaption;
        const char* hint;
        IconKind icon;
    };
    const ViewEntry viewEntries[] = {
        {&UnZoom, "UnZoom", "Un Zoom", "Un Zoom", "ReZoom", IconKind::UnZoom},
        {&ReZoom, "ReZoom", "Re Zoom ", "Re Zoom", "UnZoom", IconKind::ReZoom},
        {&ZoomIn, "ZoomIn", "Zoom In", "Zoon In", "Zoom In", IconKind::ZoomIn},
        {&ZoomOut1, "ZoomOut1", "Zoom Out", "Zoom Out", "Zoom Out", IconKind::ZoomOut},
        {&XZoomIn, "XZoomIn", "X Axis Zoom In", "Zoom In X", "X-Axis Zoom In ", IconKind::ZoomInX},
        {&XAxisZoomOut, "XAxisZoomOut", "X Axis Zoom Out", "Zoom Out X", "X-Axis Zoom Out",
         IconKind::ZoomOutX},
        {&YAxisZoomIn, "YAxisZoomIn", "Y Axis Zoom In", "Zoom In Y", "Y-Axis Zoom In ",
         IconKind::ZoomInY},
        {&YAxisZoomOut, "YAxisZoomOut", "Y Axis Zoom Out", "Zoom Out Y", "Y-Axis Zoom Out",
         IconKind::ZoomOutY},
        {&ZoomFit1, "ZoomFit1", "Zoom Fit", "Zoom Fit", "Zoom Fit ", IconKind::ZoomFit},
        {&ZoomAll1, "ZoomAll1", "Zoom All", "Zoom All", "Zoom All", IconKind::ZoomAll},
        // Buttons of the toolbar only.
        {&Resume, "ToolButton_Resume", "Resume", "Resume", "Resume", IconKind::Resume},
        {&Pause, "ToolButton_Pause", "Pause", "Pause  ", "Pause", IconKind::Pause},
        {&Move, "ToolButton_Move", "Move", "Move", "Move", IconKind::Move},
        {&ZoomAxis, "ToolButton_ZoomAxis", "Zoom Axis", "Zoom Axis", "Stretch", IconKind::Stretch},
        {&Sel, "ToolButton_Sel", "Select", "Select", "Select", IconKind::Select},
        {&ZoomSel, "ToolButton_ZoomSel", "Zoom Sel", "Zoom Sel", "Zoom Box", IconKind::ZoomBox},
        {&Cursor, "ToolButton_Cursor", "Cursor", "Cursor", "Cursor", IconKind::Cursor},
    };
    // The table's texts are plain literals, read as Latin-1. No handler is attached here.
    for (const ViewEntry& entry : viewEntries) {
        QAction* action = NewAction(QString::fromLatin1(entry.name),
                                    QString::fromLatin1(entry.menuCaption), nullptr);
        action->setIconText(QString::fromLatin1(entry.buttonCaption));
        action->setIcon(MakeIcon(entry.icon));
        SetHint(*action, QString::fromLatin1(entry.hint));
        *entry.action = action;
    }
    // History and Resume start disabled.
    UnZoom->setEnabled(false);
    ReZoom->setEnabled(false);
    Resume->setEnabled(false);

    // Move and ZoomAxis exclude each other, with Move on at start. Sel and ZoomSel allow at most
    // one on, or both off. Cursor toggles on its own.
    auto* mouseModes = new QActionGroup(this);
    for (QAction* action : {Move, ZoomAxis}) {
        action->setCheckable(true);
        mouseModes->addAction(action);
    }
    Move->setChecked(true);
    auto* toolModes = new QActionGroup(this);
    toolModes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* action : {Sel, ZoomSel}) {
        action->setCheckable(true);
        toolModes->addAction(action);
    }
    Cursor->setCheckable(true);

    // Hex and Dec exclude each other, with Dec on at start.
    auto* displayFormats = new QActionGroup(this);
    Hex1 = NewAction(QStringLiteral("Hex1"), QStringLiteral("Hex"), nullptr);
    Dec1 = NewAction(QStringLiteral("Dec1"), QStringLiteral("Dec"), nullptr);
    for (QAction* action : {Hex1, Dec1}) {
        action->setCheckable(true);
        displayFormats->addAction(action);
    }
    Dec1->setChecked(true);

    DuzEzoruZevazired1 =
        NewAction(QStringLiteral("DuzEzoruZevazired1"), QStringLiteral("DAzo &Assistant"),
                  [this] { DuzEzoruZevazired1Click(); });
    DuzEzoruZevazired1->setIcon(MakeIcon(IconKind::Terminal));
    Calc1 = NewAction(QStringLiteral("Calc1"), QStringLiteral("&Calc"), [this] { Calc1Click(); });
    Calc1->setIcon(MakeIcon(IconKind::Calculator));
    Notepad1 = NewAction(QStringLiteral("Notepad1"), QStringLiteral("&Notepad"),
                         [this] { Notepad1Click(); });
    Notepad1->setIcon(MakeIcon(IconKind::Editor));
    About1 =
        NewAction(QStringLiteral("About1"), QStringLiteral("&About..."), [this] { About1Click(); });
    About1->setIcon(MakeIcon(IconKind::Help));
    CommunicationProcole1 =
        NewAction(QStringLiteral("CommunicationProcole1"), QStringLiteral("Communication Protocol"),
                  [this] { CommunicationProcole1Click(); });
    CommunicationProcole1->setIcon(MakeIcon(IconKind::Editor));
}

void TForm1::BuildMenus() {
    // menuBar() creates the bar on its first call.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addActions({LoadData1, Save1, SaveforMatlabAna1, ExportCsv1, ExportMatlab1});
    // The separator before Exit is kept and passed through WindowParts to the feature controls.
    fileEntriesEnd_ = File1->addSeparator();
    File1->addAction(Exit1);

    Setup1 = bar->addMenu(QStringLiteral("&Setup"));
    Setup1->setObjectName(QStringLiteral("Setup1"));
    Setup1->addAction(CommunicationNoSetup1);
    QMenu* protocol = Setup1->addMenu(QStringLiteral("Communication &Protocol"));
    protocol->setObjectName(QStringLiteral("Communicationprotocol1"));
    protocol->addActions({ComChkSum, ComChkCrc});

    View1 = bar->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    QMenu* view = View1;
    view->addActions({UnZoom, ReZoom});
    view->addSeparator();
    view->addActions({ZoomIn, ZoomOut1});
    view->addSeparator();
    view->addActions({XZoomIn, XAxisZoomOut});
    view->addSeparator();
    view->addActions({YAxisZoomIn, YAxisZoomOut});
    view->addSeparator();
    view->addActions({ZoomFit1, ZoomAll1});
    view->addSeparator();
    QMenu* dataFormat = view->addMenu(QStringLiteral("&Data Format"));
    dataFormat->setObjectName(QStringLiteral("DataFormat1"));
    dataFormat->addActions({Hex1, Dec1});

    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->addActions({DuzEzoruZevazired1, Calc1, Notepad1});

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    help->addActions({About1, CommunicationProcole1});
}

// The toolbar is fixed in place. Without a context menu it cannot be hidden from the window's
// toolbar menu.
void TForm1::BuildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);

    // widgetForAction returns the button that addAction just created, so it must come after
    // addAction. The button shares the action's state with the menu entry.
    const auto addButton = [this](QAction* action, const char* name) {
        ToolBar1->addAction(action);
        QWidget* button = ToolBar1->widgetForAction(action);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(kToolButtonWidth, kToolButtonHeight);
    };
    addButton(LoadData1, "ToolButton_Open");
    addButton(Save1, "ToolButton_Save");
    ToolBar1->addSeparator();
    addButton(Resume, "ToolButton_Resume");
    addButton(Pause, "ToolButton_Pause");
    ToolBar1->addSeparator();
    addButton(Move, "ToolButton_Move");
    addButton(ZoomAxis, "ToolButton_ZoomAxis");
    ToolBar1->addSeparator();
    addButton(ZoomIn, "ToolButton_ZoomIn");
    addButton(ZoomOut1, "ToolButton_ZoomOut");
    ToolBar1->addSeparator();
    addButton(XZoomIn, "ToolButton_ZoomInX");
    addButton(XAxisZoomOut, "ToolButton_ZoomOutX");
    ToolBar1->addSeparator();
    addButton(YAxisZoomIn, "ToolButton_ZoomInY");
    addButton(YAxisZoomOut, "ToolButton_ZoomOutY");
    ToolBar1->addSeparator();
    addButton(ZoomFit1, "ToolButton_ZoomFit");
    addButton(ZoomAll1, "ToolButton_ZoomAll");
    addButton(UnZoom, "ToolButton_UnZoom");
    addButton(ReZoom, "ToolButton_ReZoom");
    ToolBar1->addSeparator();
    addButton(Sel, "ToolButton_Sel");
    addButton(ZoomSel, "ToolButton_ZoomSel");
    addButton(Cursor, "ToolButton_Cursor");
    ToolBar1->addSeparator();
}

// The plot panel gets stretch 1 and so takes all spare height; the control panel below has a fixed
// height.
void TForm1::BuildCentralArea() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel1 = new QFrame;
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* plotLayout = new QVBoxLayout(panel1);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    iPlot = new PlotWidget(parts_.plot);
    iPlot->setObjectName(QStringLiteral("iPlot"));
    plotLayout->addWidget(iPlot);
    layout->addWidget(panel1, 1);

    auto* panel2 = new QFrame;
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(kControlPanelHeight);
    // A compact font, so that four channel groups, RUN/STOP and "Others" fit the minimum width.
    QFont compact = panel2->font();
    compact.setPointSizeF(compact.pointSizeF() * 0.85);
    panel2->setFont(compact);
    auto* controls = new QHBoxLayout(panel2);
    controls->setContentsMargins(4, 0, 4, 2);
    controls->setSpacing(4);
    // Each channel group has stretch 1, so the groups share the spare width evenly.
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        controls->addWidget(BuildChannelGroup(channel), 1);
    }

    Run = new QPushButton(QStringLiteral("RUN"));
    Run->setObjectName(QStringLiteral("Run"));
    Stop = new QPushButton(QStringLiteral("STOP"));
    Stop->setObjectName(QStringLiteral("Stop"));
    Stop->setEnabled(false);
    auto* runStop = new QVBoxLayout;
    runStop->setContentsMargins(0, 8, 0, 0);
    for (QPushButton* button : {Run, Stop}) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
        button->setMinimumWidth(64);
        // Expanding vertically lets RUN and STOP split the panel's height between them.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        runStop->addWidget(button);
    }
    // Button clicks also go through Guarded.
    connect(Run, &QPushButton::clicked, this, [this] { Guarded([this] { RunClick(); }); });
    connect(Stop, &QPushButton::clicked, this, [this] { Guarded([this] { StopClick(); }); });
    controls->addLayout(runStop);
    controls->addWidget(BuildOthersGroup());
    layout->addWidget(panel2);

    setCentralWidget(central);
}

QWidget* TForm1::BuildChannelGroup(std::size_t channel) {
    const int number = static_cast<int>(channel) + 1;
    // The object name uses number + 1 because GroupBox1 is the "Others" group, so channel 1
    // becomes GroupBox2.
    auto* group = new QGroupBox(QStringLiteral("CH%1").arg(number));
    group->setObjectName(QStringLiteral("GroupBox%1").arg(number + 1));
    // The caption and the labels take the trace's colour; the edits keep their own text colour.
    QPalette palette = group->palette();
    palette.setColor(QPalette::WindowText, GroupCaptionColour(channel));
    group->setPalette(palette);

    auto* address = new AddressEdit;
    address->setObjectName(QStringLiteral("Edit%1").arg(number));
    SetHint(*address, QStringLiteral("Ch%1 address(HEX)").arg(number));
    // The address is checked and stored only when the edit is left, not on each keystroke.
    connect(address, &ExitLineEdit::Exited, this,
            [this, channel] { Guarded([this, channel] { EditExit(channel); }); });

    auto* box = new QCheckBox(QStringLiteral("Addr (HEX)"));
    box->setObjectName(QStringLiteral("CheckBox%1").arg(number));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    SetHint(*box, QStringLiteral("switch channel %1 on or  off").arg(number));
    // toggled also fires for setChecked from code, so ShowLoadedSettings reaches CheckBoxClick
    // this way. The open path blocks the signal instead.
    connect(box, &QCheckBox::toggled, this, [this, channel](bool ticked) {
        Guarded([this, channel, ticked] { CheckBoxClick(channel, ticked); });
    });

    auto* title = new TitleEdit;
    title->setObjectName(QStringLiteral("Ch%1Title").arg(number));
    title->SetTitle(QStringLiteral("CH%1").arg(number));
    SetHint(*title, QStringLiteral("Channel %1 Title").arg(number));
    // Saves, exports, the statistics and the analysis docks name the channel as it is typed.
    connect(title, &QLineEdit::textChanged, this,
            [this, channel](const QString& text) { parts_.channelConfigs[channel].Title = text; });

    // Hides the trace while its words are still read, e.g. the halves of a derived word pair;
    // the box switches the channel off altogether.
    auto* shown = new QAction(QStringLiteral("Show on Plot"), group);
    // Each channel's "Show on Plot" action is stored in showOnPlot_ and read wherever visibility
    // is set.
    shown->setObjectName(QStringLiteral("Ch%1ShowOnPlot").arg(number));
    shown->setCheckable(true);
    shown->setChecked(true);
    // A trace is visible only when it is both shown and ticked. Showing an unticked channel
    // changes nothing until its box is ticked.
    connect(shown, &QAction::toggled, this, [this, channel](bool on) {
        parts_.traces[channel].SetVisible(on && checkBoxes_[channel]->isChecked());
        iPlot->RequestRepaint();
    });
    // Right-clicking the group lists its actions, which here is the one "Show on Plot" entry.
    group->setContextMenuPolicy(Qt::ActionsContextMenu);
    group->addAction(shown);
    showOnPlot_[channel] = shown;

    auto* dataLabel = new QLabel(QStringLiteral("DATA"));
    auto* data = new QLineEdit(QStringLiteral("0"));
    data->setObjectName(QStringLiteral("Ch%1DataEdit").arg(number));
    QFont bold = data->font();
    bold.setBold(true);
    data->setFont(bold);
    // The width fits the widest 16-bit signed value, "-32768", plus 12 px of frame and margin.
    data->setMinimumWidth(data->fontMetrics().horizontalAdvance(QStringLiteral("-32768")) + 12);
    SetHint(*data, QStringLiteral("Ch%1 data").arg(number));

    // Row 0 holds the box and the address across two columns. Row 1 holds title, DATA label and
    // value. Columns 0 and 2 take the spare width.
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setSpacing(3);
    grid->addWidget(box, 0, 0);
    grid->addWidget(address, 0, 1, 1, 2);
    grid->addWidget(title, 1, 0);
    grid->addWidget(dataLabel, 1, 1);
    grid->addWidget(data, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    // Stored per channel index. The other methods reach a channel's widgets only through these
    // arrays.
    channelGroups_[channel] = group;
    addressEdits_[channel] = address;
    checkBoxes_[channel] = box;
    titleEdits_[channel] = title;
    dataEdits_[channel] = data;
    return group;
}

QWidget* TForm1::BuildOthersGroup() {
    auto* group = new QGroupBox(QStringLiteral("Others"));
    group->setObjectName(QStringLiteral("GroupBox1"));
    // Screen Width starts at 50000.
    Edit5 = new ExitLineEdit(QStringLiteral("50000"));
    Edit5->setObjectName(QStringLiteral("Edit5"));
    TimeIntervalEdit = new QLineEdit(QStringLiteral("0"));
    TimeIntervalEdit->setObjectName(QStringLiteral("TimeIntervalEdit"));
    TimeIntervalEdit->setReadOnly(true);
    // The cast gives the initializer list one element type, since Edit5 is an ExitLineEdit*.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(Edit5), TimeIntervalEdit}) {
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("99999999")) +
                              12);
    }
    SetHint(*TimeIntervalEdit,
            QStringLiteral("double click twice to acquire time interval when curson on"));

    auto* grid = new QGridLayout(group);
    // Kept so that BuildFeatures can pass the grid on in WindowParts.
    othersGrid_ = grid;
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Screen Width")), 0, 0);
    grid->addWidget(Edit5, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time Intervals")), 1, 0);
    grid->addWidget(TimeIntervalEdit, 1, 1);
    return group;
}

void TForm1::BuildFeatures() {
    // Builds one channel's bundle of widget references. ArrayOf calls it for each index.
    const auto channel = [this](std::size_t c) {
        return ChannelGroup{*channelGroups_[c], *addressEdits_[c], *checkBoxes_[c], *titleEdits_[c],
                            *dataEdits_[c]};
    };
    const WindowParts window{*this,
                             *File1,
                             *SaveforMatlabAna1,
                             *fileEntriesEnd_,
                             *Setup1,
                             *View1,
                             *statusBar(),
                             ArrayOf(channel, std::make_index_sequence<kChannelCount>{}),
                             *othersGrid_};
    // The plot is pointed at the measurement and derived data after MeasureControls exists.
    measureControls_ =
        new MeasureControls(window, {parts_.measurement, parts_.traces, parts_.channelConfigs,
                                     channelSeries_, parts_.run, parts_.plot, plotController_});
    // The axes and readouts speak the user's units; a change shows at once.
    parts_.plot.SetMeasurement(&parts_.measurement);
    // The plot repaints on every change to the measurement.
    parts_.plot.SetDerived(&parts_.derived);
    connect(&parts_.measurement, &Measurement::Changed, iPlot, &PlotWidget::RequestRepaint);
    new RecorderControls(window, {parts_.traces, parts_.run, parts_.dialogs,
                                  [this] { return ExportedDescription(); }});
    new SpectrumControls(window, {channelSeries_, parts_.measurement, parts_.dialogs, parts_.traces,
                                  parts_.run, parts_.plot, plotController_});
    variablesControls_ =
        new VariablesControls(window, {parts_.measurement, parts_.dialogs, parts_.derived});
    new DerivedControls(window, {parts_.derived});
    // TargetControls is built before TriggerControls and WriteControls, which take it by
    // reference. VariablesControls must come before WriteControls, which uses its dock.
    auto* target = new TargetControls(
        window, {parts_.port, parts_.linkMode, parts_.run, parts_.measurement, parts_.dialogs});
    triggerControls_ = new TriggerControls(window,
                                           {parts_.traces, parts_.run, parts_.plot, plotController_,
                                            parts_.measurement, parts_.derived},
                                           *target, parts_.dialogs);
    new WriteControls(window, {*target, *variablesControls_->Dock(), parts_.channelConfigs,
                               parts_.measurement, parts_.dialogs});
    // XyControls gets two callbacks read at call time: whether a run is on with x tracking
    // enabled, and the plot's current x range.
    new XyControls(
        window, {channelSeries_, parts_.measurement,
                 [this] { return parts_.run.IsRunning() && parts_.plot.XAxis().TrackingEnabled(); },
                 [this] {
                     return std::pair{parts_.plot.XAxis().Min(), parts_.plot.XAxis().Max()};
                 }});
    new PictureControls(window, {parts_.plot, channelSeries_, parts_.dialogs});
    // WorkspaceControls is given three callbacks: refuse while running, capture the current
    // workspace, and apply a loaded one with its path.
    workspaceControls_ =
        new WorkspaceControls(window, {parts_.dialogs, [this] { return RefuseWhileRunning(); },
                                       [this] { return CurrentWorkspace(); },
                                       [this](const Workspace& workspace, const QString& path) {
                                           ApplyWorkspace(workspace, path);
                                       }});
}

// Panel 0 is fixed at 500 px for hints. Panel 1 stretches and holds the port summary. The event
// filter catches clicks on the bar.
void TForm1::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusPanel0_ = new QLabel;
    statusPanel0_->setObjectName(QStringLiteral("StatusPanel0"));
    statusPanel0_->setFixedWidth(kStatusPanel0Width);
    statusPanel1_ = new QLabel;
    statusPanel1_->setObjectName(QStringLiteral("StatusPanel1"));
    for (QLabel* panel : {statusPanel0_, statusPanel1_}) {
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    }
    bar->addPermanentWidget(statusPanel0_);
    bar->addPermanentWidget(statusPanel1_, 1);
    bar->installEventFilter(this);
}

// Any panel number other than 0 returns panel 1.
QString TForm1::StatusPanelText(int panel) const {
    return (panel == 0 ? statusPanel0_ : statusPanel1_)->text();
}

QString TForm1::SettingsFilePath() const {
    return tracelet::SettingsFilePath(parts_.settingsFolder);
}

// Replaces QMainWindow's temporary status message. Returning true stops the default handling, and
// an empty tip clears panel 0.
bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Every hint goes to panel 0; panel 1 keeps the port summary.
        statusPanel0_->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// A left-button release anywhere on the status bar opens the communication setup and is consumed.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == statusBar() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guarded([this] { CommunicationNoSetup1Click(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Ends a run through StopClick only when the reopen failed while running; otherwise the run goes
// on.
void TForm1::AttachCommForm(TCommForm& commForm) {
    // OK reopens the port; a run goes on with it, or ends as STOP ends it when the reopen failed.
    connect(&commForm, &TCommForm::PortReopened, this, [this](bool opened) {
        if (!opened && parts_.run.IsRunning()) {
            StopClick();
        }
    });
}

// The terminal's setup request opens the shared communication form modally, then copies its
// summary to both the terminal and panel 1.
void TForm1::AttachTerminal(TSComAssistantForm& terminal) {
    connect(&terminal, &TSComAssistantForm::SetupRequested, this, [this, &terminal] {
        Guarded([this, &terminal] {
            TCommForm& commForm = parts_.windows.commForm();
            commForm.exec();
            terminal.SetPortSummary(commForm.PortSummary());
            // The main window's summary must not go stale while the terminal is in front.
            statusPanel1_->setText(commForm.PortSummary());
        });
    });
    // Settings changed from the main window since the terminal was last shown reach its status
    // bar when it opens the port.
    connect(&terminal, &TSComAssistantForm::PortOpened, this,
            [this, &terminal] { terminal.SetPortSummary(statusPanel1_->text()); });
    // Gives the terminal the current summary at once.
    terminal.SetPortSummary(statusPanel1_->text());
}

// ---- Start-up and shutdown ----

void TForm1::FormCreate() {
    // Every trace gets its full capacity before the acquisition is reset.
    for (ChannelTrace& trace : parts_.traces) {
        trace.SetRingBufferSize(ChannelTrace::kCapacity);
    }
    parts_.run.ResetAcquisition();
    // No box is ticked yet, so all four traces stay hidden until the settings are applied.
    parts_.run.PrepareTraces(TickedBoxes());

    // Invalid shows the error and keeps everything initial. Loaded takes channels, port and link
    // mode. Any other outcome keeps the defaults but still shows them in the edits.
    const SettingsLoadResult loaded = LoadSettingsFile(SettingsFilePath());
    if (loaded.Outcome == SettingsLoadOutcome::Invalid) {
        // Nothing of the file is used and the window keeps its initial state.
        parts_.dialogs.ShowMessage(kSettingsFileErrorText);
        return;
    }
    if (loaded.Outcome == SettingsLoadOutcome::Loaded) {
        parts_.channelConfigs = loaded.Settings.Channels;
        parts_.portSettings = loaded.Settings.Port;
        parts_.linkMode = loaded.Settings.Mode;
    }
    ShowLoadedSettings();
}

void TForm1::ShowLoadedSettings() {
    // Ticking a box fires CheckBoxClick, which stores Enabled and sets visibility. The trace is
    // then set again from "Show on Plot". Channels not enabled are left as they are.
    ShowChannelConfigs();
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        if (parts_.channelConfigs[channel].Enabled != 0) {
            checkBoxes_[channel]->setChecked(true);
            parts_.traces[channel].SetVisible(showOnPlot_[channel]->isChecked());
        }
    }
    // Only the marks move; the value read stays as it is (7 is kept as 7).
    (IsCrc16(parts_.linkMode) ? ComChkCrc : ComChkSum)->setChecked(true);
}

// SetTitle keeps a loaded title whole even when it is longer than typing allows.
void TForm1::ShowChannelConfigs() {
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        titleEdits_[channel]->SetTitle(parts_.channelConfigs[channel].Title);
        addressEdits_[channel]->setText(FormatAddress(parts_.channelConfigs[channel].Address));
    }
}

// The settings are saved before the base class handles the close.
void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose() {
    // The tick stops before the port closes, whatever the state.
    parts_.run.Stop();
    parts_.port.ClosePort();
    // Saves what parts_ holds. Titles reach it on each change, and addresses when their edit is
    // left.
    const StoredSettings settings{parts_.channelConfigs, parts_.portSettings, parts_.linkMode};
    if (const SaveResult saved = SaveSettingsFile(SettingsFilePath(), settings); !saved) {
        parts_.dialogs.ShowMessage(QStringLiteral("The settings could not be saved.\n") +
                                   saved.ErrorText);
    }
    // The measuring settings are saved even when the first save failed, and each failure gets its
    // own message.
    if (const SaveResult measureSaved =
            SaveMeasureSettings(parts_.measureSettingsPath, parts_.measurement.Settings());
        !measureSaved) {
        parts_.dialogs.ShowMessage(QStringLiteral("The measuring settings could not be saved.\n") +
                                   measureSaved.ErrorText);
    }
}

// ---- Acquisition ----

void TForm1::RunClick() {
    // The ticked boxes are passed together with a callback that commits every address edit and
    // returns false at the first failed conversion.
    parts_.run.Start(TickedBoxes(), [this] { return LeaveAddressEditsForRun(); });
    // RUN shows every ticked channel; one taken off the plot stays off.
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        // Channels taken off the plot are hidden again after the start.
        if (!showOnPlot_[channel]->isChecked()) {
            parts_.traces[channel].SetVisible(false);
        }
    }
}

// Stops at the first conversion failure, so later channels are not checked. Every other outcome
// moves on to the next channel.
bool TForm1::LeaveAddressEditsForRun() {
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        const AddressEditOutcome outcome = LeaveAddressEdit(channel, addressEdits_[channel]->text(),
                                                            parts_.channelConfigs, parts_.dialogs);
        if (outcome == AddressEditOutcome::ConversionFailed) {
            return false;
        }
    }
    return true;
}

// The idle caption is set at once. RunningChanged sets it again when the run reports its change.
void TForm1::StopClick() {
    setWindowTitle(kIdleCaption);
    parts_.run.Stop();
}

void TForm1::RunningChanged(bool running) {
    setWindowTitle(running ? kRunningCaption : kIdleCaption);
    // When running, Stop is the button enabled and Run the one disabled; when idle, the reverse.
    QPushButton* const enabled = running ? Stop : Run;
    QPushButton* const disabled = running ? Run : Stop;
    enabled->setEnabled(true);
    // A disabled button hands its focus to the next control, the "Screen Width" edit; leaving that
    // edit at the next RUN click would pause the new run. The focus goes to the other button, also
    // while another window is active (a run lost with a dialog in front): the window's own focus
    // widget is what it gets back on activation.
    if (focusWidget() == disabled) {
        enabled->setFocus(Qt::OtherFocusReason);
    }
    disabled->setEnabled(false);
}

// Called when channel's address edit is left; commits the typed address the same way a run start
// does.
void TForm1::EditExit(std::size_t channel) {
    LeaveAddressEdit(channel, addressEdits_[channel]->text(), parts_.channelConfigs,
                     parts_.dialogs);
}

// Enabled is stored as 1 or 0. Visibility also needs "Show on Plot".
void TForm1::CheckBoxClick(std::size_t channel, bool ticked) {
    parts_.traces[channel].SetVisible(ticked && showOnPlot_[channel]->isChecked());
    parts_.channelConfigs[channel].Enabled = ticked ? 1 : 0;
    iPlot->RequestRepaint();
}

// Reads the current tick of each channel box, in channel order.
std::array<bool, kChannelCount> TForm1::TickedBoxes() const {
    std::array<bool, kChannelCount> ticked{};
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        ticked[channel] = checkBoxes_[channel]->isChecked();
    }
    return ticked;
}

// ---- Files ----

bool TForm1::RefuseWhileRunning() {
    // Run is enabled only while idle, which RunningChanged keeps true, so the button stands for
    // the run state.
    if (Run->isEnabled()) {
        return false;
    }
    parts_.dialogs.ShowMessage(kPleaseStopFirst);
    return true;
}

// The caption changes only after a successful save.
void TForm1::ToolButton_SaveClick() {
    if (RefuseWhileRunning()) {
        return;
    }
    const std::optional<QString> path = parts_.dialogs.AskSaveFileName(kCaptureSaveDialog);
    if (!path) {
        return;
    }
    if (const SaveResult saved = FileFormatInfoOf(FileFormat::CaptureFile)
                                     .save(*path, parts_.traces, ExportedDescription());
        !saved) {
        parts_.dialogs.ShowMessage(saved.ErrorText, kFileErrorTitle);
        return;
    }
    setWindowTitle(kFileCaptionPrefix + *path);
}

// The steps run in order: the file loads, the trigger is released, the contents are applied and
// the sample counter takes the point count. Then the plot repaints, the edits show the configs,
// and the boxes follow under a signal blocker. A refused capture gets OK/Cancel buttons.
void TForm1::ToolButton_OpenClick() {
    if (RefuseWhileRunning()) {
        return;
    }
    const std::optional<QString> path = parts_.dialogs.AskOpenFileName(kCaptureOpenDialog);
    if (!path) {
        return;
    }
    // A recorded or exported CSV opens for viewing as a capture of its words; its scaled columns
    // read back through the channels' scalings as they are now.
    CaptureContents contents;
    QString leftOut;
    FileLoadResult loaded = LoadFile(NativePath(*path), parts_.measurement.Settings().Scalings);
    if (!loaded.Contents) {
        parts_.dialogs.ShowMessage(
            loaded.Message, kFileErrorTitle,
            loaded.CaptureRefused ? MessageButtons::OkCancel : MessageButtons::Ok);
        return;
    }
    contents = std::move(*loaded.Contents);
    leftOut = loaded.Message;
    triggerControls_->ReleaseForLoad();
    const std::int32_t points =
        ApplyCaptureContents(contents, parts_.traces, parts_.channelConfigs);
    // The sample counter takes the number of points the contents held.
    parts_.run.SetSampleCounter(static_cast<std::uint32_t>(points));
    iPlot->RequestRepaint();
    ShowChannelConfigs();
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        // The loader has set flag and trace already; the box follows without a click.
        const QSignalBlocker blocker(checkBoxes_[channel]);
        // Under the blocker, CheckBoxClick does not run, so the flag and the trace the loader set
        // are not rewritten.
        checkBoxes_[channel]->setChecked(parts_.channelConfigs[channel].Enabled != 0);
        parts_.traces[channel].SetVisible(parts_.traces[channel].Visible() &&
                                          showOnPlot_[channel]->isChecked());
    }
    setWindowTitle(kFileCaptionPrefix + *path);
    if (!leftOut.isEmpty()) {
        parts_.dialogs.ShowMessage(leftOut);  // once the part that was kept shows
    }
}

// This analysis export passes an empty description.
void TForm1::SaveforMatlabAna1Click() {
    if (RefuseWhileRunning()) {
        return;
    }
    const std::optional<QString> path = parts_.dialogs.AskSaveFileName(kExportSaveDialog);
    if (!path) {
        return;
    }
    if (const SaveResult saved =
            FileFormatInfoOf(FileFormat::AnalysisExport).save(*path, parts_.traces, {});
        !saved) {
        parts_.dialogs.ShowMessage(saved.ErrorText, kFileErrorTitle);
    }
}

// Shared by the CSV and MATLAB exports: the dialog and the save function come from the format's
// table entry.
void TForm1::ExportClick(const FileDialogOptions& dialog, const ExportSave& save) {
    if (RefuseWhileRunning()) {
        return;
    }
    const std::optional<QString> path = parts_.dialogs.AskSaveFileName(dialog);
    if (!path) {
        return;
    }
    if (const SaveResult saved = save(*path, parts_.traces, ExportedDescription()); !saved) {
        parts_.dialogs.ShowMessage(saved.ErrorText, kFileErrorTitle);
    }
}

// Collects the channel configs, scalings, sample period with its source, and derived settings for
// saves and exports.
ExportDescription TForm1::ExportedDescription() const {
    const Measurement& measurement = parts_.measurement;
    return {parts_.channelConfigs, measurement.Settings().Scalings, measurement.Period().Seconds(),
            measurement.Period().Source(), measurement.Settings().Derived};
}

// ---- Menus ----

void TForm1::ComChkSumClick() {
    // Marks the chosen link mode in the menu.
    parts_.linkMode = LinkMode::Checksum;
    ComChkSum->setChecked(true);
}

void TForm1::ComChkCrcClick() {
    parts_.linkMode = LinkMode::Crc16;
    ComChkCrc->setChecked(true);
}

// Runs modally. Panel 1 is refreshed afterwards, whether or not OK was pressed.
void TForm1::CommunicationNoSetup1Click() {
    TCommForm& commForm = parts_.windows.commForm();
    commForm.exec();
    statusPanel1_->setText(commForm.PortSummary());
}

// Any run is stopped before the terminal opens modally.
void TForm1::DuzEzoruZevazired1Click() {
    StopClick();
    parts_.windows.terminal().ShowModal();
}

// StartTool is given the calculator candidates and reports through the dialogs.
void TForm1::Calc1Click() {
    StartTool(QStringLiteral("calculator"), CalculatorPrograms(), parts_.dialogs);
}

void TForm1::Notepad1Click() {
    StartTool(QStringLiteral("text editor"), TextEditorPrograms(), parts_.dialogs);
}

void TForm1::About1Click() {
    parts_.windows.aboutBox().exec();
}

void TForm1::CommunicationProcole1Click() {
    parts_.windows.protocolForm().exec();
}

// close() raises closeEvent, which saves the settings.
void TForm1::Exit1Click() {
    close();
}

// Keeps exceptions from leaving a handler into Qt's event loop. A std::exception shows its text
// decoded as local 8-bit, and any other throw shows an empty message.
void TForm1::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        parts_.dialogs.ShowMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        // An error without a text is still reported, with an empty one.
        parts_.dialogs.ShowMessage(QString());
    }
}

}  // namespace tracelet
