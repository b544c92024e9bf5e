/*
 * Links channels to variables read from an ELF file. It opens the file from a dialog or a
 * remembered path, fills the dock's rows and watches the file for rebuilds. Rows are assigned to
 * channels by button, drop, pair action or first free channel. An assignment sets the channel's
 * address box, title and bit-field scaling, and keeps the variable's name in assignments_, which
 * Remember stores in the measurement settings. After each open or reload, Resolve looks every
 * remembered name up again, moves its channel to the new address or bit position, and reports
 * changes in the status bar through Note.
 */
#include "VariablesControls.h"

#include "VariablesDock.h"
#include "VariablesModel.h"
#include "acquisition/ChannelAddress.h"
#include "app/window/ChannelEdits.h"
#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"
#include "measure/DerivedTraces.h"
#include "measure/Measurement.h"
#include "symbols/VariableLookup.h"
#include "symbols/VariablesFileWatch.h"
#include "symbols/VariablesTitle.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QStatusTipEvent>

#include <algorithm>
#include <string>

namespace tracelet {

namespace {

// The channel reads the row's bit-field, or its whole word for any other row.
void ApplyBits(const RowRead& read, ChannelScaling& scaling) {
    // A Bits row takes its shift and width from the row; any other kind reads the full word from
    // bit 0.
    const bool bits = read.Read == WordRead::Bits;
    scaling.BitShift = bits ? read.Shift : 0;
    scaling.BitWidth = bits ? read.Width : ChannelScaling::kWordBits;
}

const FileDialogOptions kElfOpenDialog{
    QStringLiteral("ELF files (*.elf *.axf *.out)|*.elf *.axf *.out|All files (*)|*"), {}};

// The largest 32-bit address. FormatAddress takes a std::uint32_t, so rows above this are refused
// rather than truncated.
constexpr std::uint64_t kLargestAddress = 0xFFFFFFFFu;
// Room for a few rows; the plot keeps most of the window's height.
constexpr int kInitialHeight = 230;

}  // namespace

// assignments_ starts as a copy of the stored settings. The dock stays hidden until the
// Variables... action shows it.
VariablesControls::VariablesControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      window_(window.window),
      parts_(parts),
      dock_(new VariablesDock(&window.window)),
      watch_(new VariablesFileWatch(this)),
      assignments_(parts.measurement.Settings().Variables) {
    dock_->hide();
    // Below the plot: beside it, the dock would squeeze the channel controls at the window's
    // smallest width.
    window_.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    connect(dock_, &VariablesDock::OpenRequested, this, &VariablesControls::OpenClick);
    connect(dock_, &VariablesDock::AssignRequested, this, &VariablesControls::Assign);
    connect(dock_, &VariablesDock::AssignToFreeRequested, this, &VariablesControls::AssignToFree);
    connect(watch_, &VariablesFileWatch::Reloaded, this, &VariablesControls::Reloaded);
    connect(watch_, &VariablesFileWatch::ReloadFailed, this, [this](const QString& error) {
        Note(QStringLiteral("%1 changed but does not read: %2").arg(FileName(), error));
    });

    auto* show = new QAction(QStringLiteral("&Variables..."), this);
    show->setObjectName(QStringLiteral("ShowVariables"));
    show->setStatusTip(QStringLiteral("Pick channels by name from the firmware's ELF file"));
    connect(show, &QAction::triggered, this, [this] {
        dock_->show();
        dock_->raise();
        // Applied on every show, so the dock reopens at this height.
        window_.resizeDocks({dock_}, {kInitialHeight}, Qt::Vertical);
    });
    window.setup.addAction(show);
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        AttachChannel(channel, window.channels[channel]);
    }
    // One action per adjacent pair, first running from 0 to kChannelCount - 2, each attached to
    // the dock's rows.
    for (std::size_t first = 0; first + 1 < kChannelCount; ++first) {
        auto* pair =
            new QAction(QStringLiteral("Assign to CH%1+CH%2").arg(first + 1).arg(first + 2), this);
        pair->setObjectName(QStringLiteral("AssignPairCh%1").arg(first + 1));
        connect(pair, &QAction::triggered, this, [this, first] {
            // Nothing happens when the dock has no selected row.
            if (const std::optional<std::uint32_t> row = dock_->SelectedRow()) {
                AssignPair(*row, first);
            }
        });
        dock_->AddRowAction(*pair);
    }
}

void VariablesControls::AttachChannel(std::size_t channel, const ChannelGroup& parts) {
    // The pointers let later assignments write the address, title and tick. The event filter lets
    // variables be dropped onto the group.
    groups_[channel] = &parts.group;
    addresses_[channel] = &parts.address;
    titles_[channel] = &parts.title;
    boxes_[channel] = &parts.box;
    parts.group.setAcceptDrops(true);
    parts.group.installEventFilter(this);
    // Only the user's typing: the program's own setText keeps the name.
    connect(&parts.address, &QLineEdit::textEdited, this, [this, channel] {
        // Clearing the name stops Resolve from moving this channel later. Remember runs only when
        // there was a name to clear.
        if (!assignments_.ChannelNames[channel].isEmpty()) {
            assignments_.ChannelNames[channel].clear();
            Remember();
        }
        // A typed address is a whole word, not the bit-field a variable had there.
        ChannelScaling scaling = parts_.measurement.Scaling(channel);
        if (scaling.IsBitField()) {
            ApplyBits({}, scaling);
            parts_.measurement.SetScaling(channel, scaling);
        }
    });
}

// On an empty path or a read error it returns silently, with no dialog. Notes appear only after a
// successful open.
void VariablesControls::OpenRemembered() {
    const QString path = assignments_.ElfPath;
    if (path.isEmpty()) {
        return;
    }
    const ElfVariables listing = ReadElfFile(path);
    if (!listing.Error.empty()) {
        return;
    }
    Open(path, listing);
    if (const QStringList notes = Resolve(); !notes.isEmpty()) {
        Note(notes.join(QStringLiteral("; ")));
    }
}

// Replaces the assignments as a whole, stores them, then reopens and resolves the file they name.
void VariablesControls::Follow(const VariableAssignments& assignments) {
    assignments_ = assignments;
    Remember();
    OpenRemembered();
}

void VariablesControls::OpenClick() {
    const std::optional<QString> path = parts_.dialogs.AskOpenFileName(kElfOpenDialog);
    if (!path) {
        return;
    }
    // A file that does not read shows its error and leaves the remembered path unchanged. Only a
    // file that reads is remembered, as an absolute path.
    const ElfVariables listing = ReadElfFile(*path);
    if (!listing.Error.empty()) {
        parts_.dialogs.ShowMessage(QString::fromStdString(listing.Error));
        return;
    }
    Open(*path, listing);
    assignments_.ElfPath = QFileInfo(*path).absoluteFilePath();
    Remember();
    if (const QStringList notes = Resolve(); !notes.isEmpty()) {
        Note(notes.join(QStringLiteral("; ")));
    }
}

// The byte order is kept for AssignPair. Watching the path makes Reloaded fire when the file
// changes on disk.
void VariablesControls::Open(const QString& path, const ElfVariables& listing) {
    bigEndian_ = listing.BigEndian;
    dock_->Model().SetRows(BuildVariableRows(listing.Variables, listing.BigEndian));
    dock_->ShowFileName(QDir::toNativeSeparators(path));
    watch_->Watch(path);
    if (!listing.Warning.empty()) {
        Note(QString::fromStdString(listing.Warning));
    }
}

void VariablesControls::Reloaded(const ElfVariables& listing) {
    // Reopens under the remembered path and always posts a note: the changes, or that the file was
    // reloaded.
    Open(assignments_.ElfPath, listing);
    const QStringList notes = Resolve();
    Note(notes.isEmpty() ? QStringLiteral("%1 reloaded").arg(FileName())
                         : notes.join(QStringLiteral("; ")));
}

// Only channels with a remembered name are checked, each against the first row FindVariables
// returns. A missing name, a row that is not a word, or an address above 32 bits leaves the
// channel as it is and adds a note. Otherwise the bit position is reapplied and a changed address
// is set and reported, for example "CH2: speed moved to …".
QStringList VariablesControls::Resolve() {
    QStringList notes;
    const VariableRows& rows = dock_->Model().Rows();
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        const QString& name = assignments_.ChannelNames[channel];
        if (name.isEmpty() || addresses_[channel] == nullptr) {
            continue;
        }
        const std::vector<std::size_t> found = FindVariables(rows.Rows, name.toStdString());
        const RowRead* read = found.empty() ? nullptr : &rows.Reads[found.front()];
        if (read == nullptr || read->Read == WordRead::NotAWord ||
            read->WordAddress > kLargestAddress) {
            notes << QStringLiteral("CH%1: %2 is gone from %3, the channel keeps %4")
                         .arg(channel + 1)
                         .arg(name, FileName(), addresses_[channel]->text());
            continue;
        }
        // A bit-field may have moved within its word too.
        ChannelScaling scaling = parts_.measurement.Scaling(channel);
        ApplyBits(*read, scaling);
        parts_.measurement.SetScaling(channel, scaling);
        const std::uint64_t address = read->WordAddress;
        // Comparing the formatted text means an unchanged address does not emit Exited again.
        if (addresses_[channel]->text() != FormatAddress(static_cast<std::uint32_t>(address))) {
            SetAddress(channel, address);
            notes << QStringLiteral("CH%1: %2 moved to %3")
                         .arg(channel + 1)
                         .arg(name, addresses_[channel]->text());
        }
    }
    return notes;
}

void VariablesControls::Assign(std::uint32_t row, std::size_t channel) {
    const VariableRows& rows = dock_->Model().Rows();
    const Variable& variable = rows.Rows[row];
    const RowRead& read = rows.Reads[row];
    const QString name = QString::fromStdString(variable.Name);
    // RefusalText rules first, then the address range. Nothing is changed until both pass.
    if (const std::string refusal = RefusalText(variable, read); !refusal.empty()) {
        parts_.dialogs.ShowMessage(QString::fromStdString(refusal));
        return;
    }
    if (read.WordAddress > kLargestAddress) {
        parts_.dialogs.ShowMessage(
            QStringLiteral("%1 lies above the 32-bit addresses a channel reads.").arg(name));
        return;
    }
    SetAddress(channel, read.WordAddress);
    titles_[channel]->SetTitle(FitTitle(variable.Name, TitleEdit::kMaxTypedLength));
    ChannelScaling scaling = parts_.measurement.Scaling(channel);
    // When SignedWord gives no answer, the channel keeps its current signedness.
    if (const std::optional<bool> isSigned = SignedWord(variable, read)) {
        scaling.Signed = *isSigned;
    }
    ApplyBits(read, scaling);
    parts_.measurement.SetScaling(channel, scaling);
    assignments_.ChannelNames[channel] = name;
    Remember();
    // A Byte row's channel reads a whole word, so the byte after the variable is included.
    if (read.Read == WordRead::Byte) {
        Note(QStringLiteral("CH%1 reads %2 together with the byte after it")
                 .arg(channel + 1)
                 .arg(name));
    } else if (read.Read == WordRead::Bits) {
        Note(QStringLiteral("CH%1 shows %2: %3")
                 .arg(channel + 1)
                 .arg(name, QString::fromStdString(WordReadText(variable, read))));
    }
}

// Half rows carry kLowHalfSuffix or kHighHalfSuffix after the variable's name; the suffix is cut
// off to get the name shared by both halves.
void VariablesControls::AssignPair(std::uint32_t row, std::size_t first) {
    const VariableRows& rows = dock_->Model().Rows();
    const Variable& variable = rows.Rows[row];
    const RowRead& read = rows.Reads[row];
    // An integer is listed as its two halves; either of them stands for it.
    const bool half = read.Read == WordRead::LowHalf || read.Read == WordRead::HighHalf;
    const bool isFloat = variable.Kind == ValueKind::Float && variable.Size == 4 &&
                         variable.MoreCount == 0 && variable.BitSize == 0;
    std::string name = variable.Name;
    if (half) {
        const char* suffix = read.Read == WordRead::LowHalf ? kLowHalfSuffix : kHighHalfSuffix;
        name.resize(name.size() - std::char_traits<char>::length(suffix));
    }
    const QString shown = QString::fromStdString(name);
    // Accepted: a half row whose kind is not Other, or a 4-byte float that is not a bit-field and
    // has MoreCount 0.
    if ((!half && !isFloat) || (half && variable.Kind == ValueKind::Other)) {
        parts_.dialogs.ShowMessage(
            QStringLiteral("A channel pair takes a 4-byte integer or a float; %1 is neither.")
                .arg(QString::fromStdString(variable.Name)));
        return;
    }
    // The halves sit at the variable's address and 2 above it, in the target's byte order.
    const bool upperHalf = half && (read.Read == WordRead::HighHalf) != bigEndian_;
    const std::uint64_t address = variable.Address - (upperHalf ? 2 : 0);
    // The base must be even and the pair must fit below the 32-bit limit; for example, a base of
    // 0x20000001 is refused.
    if (address % 2 != 0 || address + 2 > kLargestAddress) {
        parts_.dialogs.ShowMessage(
            QStringLiteral("%1 does not lie on two whole words a channel pair can read.")
                .arg(shown));
        return;
    }
    const PairType type = isFloat                                 ? PairType::Float32
                          : variable.Kind == ValueKind::SignedInt ? PairType::Int32
                                                                  : PairType::Uint32;
    // WithWordPair returns nothing when it has no room for the pair, and then nothing has been
    // changed yet.
    const std::optional<DerivedChannels> derived =
        WithWordPair(parts_.derived.Channels(), static_cast<int>(first), type, bigEndian_, shown);
    if (!derived) {
        parts_.dialogs.ShowMessage(QStringLiteral(
            "D1..D4 are all in use: turn one off in View > Derived Channels... first."));
        return;
    }
    if (half) {
        // Each half as its own row, so the channels follow them when the file is rebuilt.
        for (const char* suffix : {kLowHalfSuffix, kHighHalfSuffix}) {
            // Each half goes to channel first or first + 1, depending on whether its word address
            // is the base. Assign also stores the names, so Resolve follows both halves.
            const std::size_t halfRow = FindVariables(rows.Rows, name + suffix).front();
            Assign(static_cast<std::uint32_t>(halfRow),
                   first + (rows.Reads[halfRow].WordAddress == address ? 0 : 1));
        }
    } else {
        // A float has no half rows to follow, so both channels get the base and base + 2 and their
        // remembered names are cleared.
        for (std::size_t c = first; c < first + 2; ++c) {
            SetAddress(c, address + 2 * (c - first));
            titles_[c]->SetTitle(FitTitle(name, TitleEdit::kMaxTypedLength));
            ChannelScaling scaling = parts_.measurement.Scaling(c);
            scaling.Signed = false;  // a float's halves are bit patterns, not numbers
            ApplyBits({}, scaling);
            parts_.measurement.SetScaling(c, scaling);
            assignments_.ChannelNames[c].clear();
        }
        Remember();
    }
    // The derived channels are set only after both channels are in place. Each word-pair channel
    // starting at first is then reported.
    parts_.derived.SetChannels(*derived);
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if ((*derived)[k].Kind == DerivedKind::WordPair &&
            (*derived)[k].FirstChannel == static_cast<int>(first)) {
            Note(QStringLiteral("%1 reads %2 from CH%3+CH%4")
                     .arg(DerivedName(k), shown)
                     .arg(first + 1)
                     .arg(first + 2));
        }
    }
}

// Picks the first channel that has a box, is unticked or at address 0, and follows no variable. If
// none qualifies, it explains how else to assign.
void VariablesControls::AssignToFree(std::uint32_t row) {
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
        // Every channel starts ticked at address 00000000, which reads nothing useful.
        const bool unused =
            boxes_[channel] != nullptr &&
            (!boxes_[channel]->isChecked() || addresses_[channel]->text() == FormatAddress(0));
        if (unused && assignments_.ChannelNames[channel].isEmpty()) {
            Assign(row, channel);
            return;
        }
    }
    parts_.dialogs.ShowMessage(
        QStringLiteral("No channel is free (unticked or at address 00000000, and following no "
                       "variable). Use the CH1 to CH4 buttons, or drag the variable onto a "
                       "channel."));
}

// Only the channel group boxes are handled. Enter, move and drop events carrying the model's MIME
// type are accepted so the drop is allowed. On drop the payload is a variable name; its first
// match goes to the channel at the group's index.
bool VariablesControls::eventFilter(QObject* watched, QEvent* event) {
    const auto group = std::find(groups_.begin(), groups_.end(), watched);
    if (group == groups_.end()) {
        return QObject::eventFilter(watched, event);
    }
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QString format = QString::fromLatin1(VariablesModel::kMimeType);
    if (!drop->mimeData()->hasFormat(format)) {
        return false;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        const std::string name = drop->mimeData()->data(format).toStdString();
        const std::vector<std::size_t> found = FindVariables(dock_->Model().Rows().Rows, name);
        if (!found.empty()) {
            Assign(static_cast<std::uint32_t>(found.front()),
                   static_cast<std::size_t>(group - groups_.begin()));
        }
    }
    return true;
}

void VariablesControls::SetAddress(std::size_t channel, std::uint64_t address) {
    // setText does not emit textEdited, so the remembered name stays. Exited is emitted by hand so
    // the address applies as if the user had left the box.
    addresses_[channel]->setText(FormatAddress(static_cast<std::uint32_t>(address)));
    emit addresses_[channel]->Exited();
}

void VariablesControls::Remember() {
    // A copy of the whole settings with only Variables replaced.
    MeasureSettings settings = parts_.measurement.Settings();
    settings.Variables = assignments_;
    parts_.measurement.SetSettings(settings);
}

void VariablesControls::Note(const QString& text) {
    // QMainWindow shows a QStatusTipEvent's text in its status bar.
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(&window_, &tip);
}

QString VariablesControls::FileName() const {
    // Only the file's name, without its folder; empty while no path is remembered.
    return QFileInfo(assignments_.ElfPath).fileName();
}

}  // namespace tracelet
