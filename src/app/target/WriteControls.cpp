/*
 * Adds "Write..." entries to the Variables dock's rows and to each channel's DATA box menu. It
 * resolves the chosen row or channel into a Place or a refusal message, asks for the value through
 * WriteDialog, and confirms unnamed or const places before asking the TargetLink to write. The
 * sent place is kept in pending_ and the entries stay disabled until WriteFinished or a link
 * failure clears it. On success the read-back value shows in a status bar label. Readiness changes
 * from TargetControls enable or disable the entries.
 */
#include "WriteControls.h"

#include "TargetControls.h"
#include "WriteDialog.h"

#include "app/variables/VariablesDock.h"
#include "app/variables/VariablesModel.h"
#include "app/window/WindowParts.h"
#include "common/UserDialogs.h"
#include "measure/Measurement.h"
#include "symbols/WordRows.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>

namespace tracelet {

namespace {

const QString kNeedsLinkHint =
    QStringLiteral("Writes need a run with Setup > Target features on, to a target that writes");

// The address is written as eight upper-case hex digits, so 0x2000a4 becomes "002000A4".
QString AddressText(std::uint32_t address) {
    return QString::number(address, 16).toUpper().rightJustified(8, u'0');
}

// Only plain signed or unsigned integers of 1, 2 or 4 bytes qualify, with BitSize and MoreCount
// both zero.
bool IsWritable(const Variable& variable) {
    const bool integer =
        variable.Kind == ValueKind::SignedInt || variable.Kind == ValueKind::UnsignedInt;
    const bool size = variable.Size == 1 || variable.Size == 2 || variable.Size == 4;
    return integer && size && variable.BitSize == 0 && variable.MoreCount == 0;
}

// Gives, for example, "speed at 20000010, in the channel's units (rpm):" for a scaled place, or
// "20000010, a signed integer of 2 bytes:" for a bare address.
QString PlaceText(const WriteTarget& target, const QString& name) {
    const QString where = name.isEmpty()
                              ? AddressText(target.Address)
                              : QStringLiteral("%1 at %2").arg(name, AddressText(target.Address));
    if (target.Scaling) {
        const QString unit = target.Scaling->Unit;
        return QStringLiteral("%1, in the channel's units%2:")
            .arg(where, unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(unit));
    }
    return QStringLiteral("%1, a %2 integer of %3 bytes:")
        .arg(where, target.Signed ? QStringLiteral("signed") : QStringLiteral("unsigned"))
        .arg(target.Size);
}

}  // namespace

WriteControls::WriteControls(const WindowParts& window, Parts parts)
    : QObject(&window.window),
      parts_(parts),
      rowEntry_(new QAction(QStringLiteral("Write..."), this)),
      dialog_(new WriteDialog(&window.window)),
      readBack_(new QLabel) {
    rowEntry_->setObjectName(QStringLiteral("WriteVariable"));
    connect(rowEntry_, &QAction::triggered, this, &WriteControls::WriteRow);
    parts_.variables.AddRowAction(*rowEntry_);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        QAction* entry = new QAction(QStringLiteral("Write..."), this);
        entry->setObjectName(QStringLiteral("Ch%1Write").arg(c + 1));
        connect(entry, &QAction::triggered, this, [this, c] { WriteChannel(c); });
        channelEntries_[c] = entry;
        // The DATA box keeps its own menu (copy, select all) and gains the entry.
        QLineEdit& data = window.channels[c].data;
        // With a custom policy the box shows no menu of its own, so each request builds the
        // standard menu, appends the entry and deletes the menu once exec returns.
        data.setContextMenuPolicy(Qt::CustomContextMenu);
        connect(&data, &QWidget::customContextMenuRequested, this, [&data, entry](QPoint at) {
            QMenu* menu = data.createStandardContextMenu();
            menu->setToolTipsVisible(true);
            menu->addSeparator();
            menu->addAction(entry);
            menu->exec(data.mapToGlobal(at));
            delete menu;
        });
    }
    readBack_->setObjectName(QStringLiteral("WriteReadBack"));
    readBack_->hide();
    window.statusBar.addPermanentWidget(readBack_);

    TargetLink& link = parts_.target.Link();
    connect(&link, &TargetLink::WriteFinished, this, &WriteControls::Finished);
    // A failure drops the pending write, so that a write the link gave up on does not keep the
    // entries disabled.
    connect(&link, &TargetLink::Failed, this, [this] {
        pending_.reset();
        EnableEntries();
    });
    connect(&parts_.target, &TargetControls::ReadinessChanged, this, &WriteControls::EnableEntries);
    EnableEntries();
}

void WriteControls::EnableEntries() {
    const TargetLink& link = parts_.target.Link();
    // Info() is dereferenced only after LinkReady() has proven that it holds a value.
    const bool ready = parts_.target.LinkReady() && link.Info()->CanWrite();
    // Only one write may be in flight.
    const bool enabled = ready && !link.WritePending();
    const QString hint =
        ready ? QStringLiteral("Write a value into the target's memory") : kNeedsLinkHint;
    rowEntry_->setEnabled(enabled);
    rowEntry_->setToolTip(hint);
    for (QAction* entry : channelEntries_) {
        entry->setEnabled(enabled);
        entry->setToolTip(hint);
    }
}

// Returns the first channel whose name matches and whose scaling is neither identity nor a bit
// field; otherwise the write is typed as a raw integer.
std::optional<ChannelScaling> WriteControls::ScalingOfChannelNamed(const QString& name) const {
    const auto& names = parts_.measurement.Settings().Variables.ChannelNames;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        const ChannelScaling& scaling = parts_.measurement.Scaling(c);
        if (names[c] == name && !scaling.IsIdentity() && !scaling.IsBitField()) {
            return scaling;
        }
    }
    return std::nullopt;
}

std::optional<WriteControls::Place> WriteControls::RowPlace(std::uint32_t row,
                                                            QString& refusal) const {
    const VariableRows& rows = parts_.variables.Model().Rows();
    const Variable& variable = rows.Rows[row];
    const WordRead read = rows.Reads[row].Read;
    // A half row is not written alone. It resolves to the whole 4-byte variable, at the lower of
    // the two halves' addresses, with no scaling.
    if (read == WordRead::LowHalf || read == WordRead::HighHalf) {
        // A half stands for its 4-byte variable, whose rows come in the order low, high.
        const std::uint32_t low = read == WordRead::LowHalf ? row : row - 1;
        const Variable& lowRow = rows.Rows[low];
        const Variable& highRow = rows.Rows[low + 1];
        QString name = QString::fromStdString(lowRow.Name);
        // Drops the low half's suffix so the place carries the variable's own name.
        name.chop(static_cast<qsizetype>(sizeof kLowHalfSuffix - 1));
        const auto address = static_cast<std::uint32_t>(std::min(lowRow.Address, highRow.Address));
        return Place{{address, 4, variable.Kind == ValueKind::SignedInt, std::nullopt},
                     name,
                     variable.Const};
    }
    const QString name = QString::fromStdString(variable.Name);
    if (!IsWritable(variable)) {
        refusal = QStringLiteral(
                      "%1 cannot be written: only whole numbers of 1, 2 or 4 bytes can, "
                      "and %1 is %2")
                      .arg(name, QString::fromStdString(variable.TypeName));
        return std::nullopt;
    }
    // Only a 2-byte variable can take a channel's scaling, matching the 2-byte words that channels
    // read.
    const auto size = static_cast<std::uint8_t>(variable.Size);
    return Place{
        {static_cast<std::uint32_t>(variable.Address), size, variable.Kind == ValueKind::SignedInt,
         size == 2 ? ScalingOfChannelNamed(name) : std::nullopt},
        name,
        variable.Const};
}

// A channel that follows a variable by name, or whose address holds a 2-byte row, becomes that
// row's place, so RowPlace's checks and const flag apply. Otherwise it writes the raw word at the
// configured address with an empty name, which makes Write ask first.
std::optional<WriteControls::Place> WriteControls::ChannelPlace(std::size_t channel,
                                                                QString& refusal) const {
    const ChannelScaling& scaling = parts_.measurement.Scaling(channel);
    const std::uint32_t address = parts_.configs[channel].Address;
    const QString& follows = parts_.measurement.Settings().Variables.ChannelNames[channel];
    const VariableRows& rows = parts_.variables.Model().Rows();
    for (std::uint32_t row = 0; row < rows.Rows.size(); ++row) {
        const Variable& variable = rows.Rows[row];
        const bool named = follows.isEmpty() ? variable.Address == address && variable.Size == 2
                                             : QString::fromStdString(variable.Name) == follows;
        if (named) {
            return RowPlace(row, refusal);
        }
    }
    // A bit field is refused here only when no row matched.
    if (scaling.IsBitField()) {
        refusal =
            QStringLiteral("CH%1 reads some bits of its word: a write would change the others too")
                .arg(channel + 1);
        return std::nullopt;
    }
    return Place{
        {address, 2, scaling.Signed, scaling.IsIdentity() ? std::nullopt : std::optional(scaling)},
        {},
        false};
}

void WriteControls::WriteRow() {
    const std::optional<std::uint32_t> row = parts_.variables.SelectedRow();
    // With no row selected, the action does nothing.
    if (!row) {
        return;
    }
    QString refusal;
    if (const std::optional<Place> place = RowPlace(*row, refusal)) {
        Write(*place);
    } else {
        parts_.dialogs.ShowMessage(refusal);
    }
}

void WriteControls::WriteChannel(std::size_t channel) {
    QString refusal;
    if (const std::optional<Place> place = ChannelPlace(channel, refusal)) {
        Write(*place);
    } else {
        parts_.dialogs.ShowMessage(refusal);
    }
}

// The steps run in this order: ask for the text, parse it, confirm an unnamed place, confirm a
// const one, then check readiness again and send. Cancelling any dialog ends the write with no
// message.
void WriteControls::Write(const Place& place) {
    const std::optional<QString> text = dialog_->Ask(PlaceText(place.target, place.name));
    if (!text) {
        return;
    }
    const ParsedWrite parsed = ParseWriteValue(*text, place.target);
    if (!parsed.Value) {
        parts_.dialogs.ShowMessage(parsed.Problem);
        return;
    }
    if (place.name.isEmpty() &&
        !parts_.dialogs.AskYesNo(
            QStringLiteral("No variable of an ELF file lies at %1. Write there anyway?")
                .arg(AddressText(place.target.Address)))) {
        return;
    }
    if (place.isConst &&
        !parts_.dialogs.AskYesNo(
            QStringLiteral("%1 is declared const: the firmware may not expect it to change. "
                           "Write it anyway?")
                .arg(place.name))) {
        return;
    }
    // The run may have ended while the dialogs were open.
    if (!parts_.target.LinkReady() ||
        !parts_.target.Link().Write(place.target.Address, place.target.Size, *parsed.Value)) {
        parts_.dialogs.ShowMessage(kNeedsLinkHint);
        return;
    }
    // The place is kept only once the link has accepted the write; WritePending() then disables
    // the entries.
    pending_ = place;
    EnableEntries();
}

void WriteControls::Finished(const WriteResult& result) {
    // pending_ is cleared before anything else, so a result that arrives after a failure already
    // cleared it only re-enables the entries.
    const std::optional<Place> place = std::exchange(pending_, std::nullopt);
    EnableEntries();
    if (!place) {
        return;
    }
    const QString where = place->name.isEmpty() ? AddressText(place->target.Address) : place->name;
    // A nonzero status shows the problem and leaves the last read-back label as it was.
    if (result.Status != 0) {
        parts_.dialogs.ShowMessage(result.Problem());
        return;
    }
    const QString readBack = WriteValueText(result.ReadBack, place->target);
    readBack_->setText(QStringLiteral("%1 = %2 (read back)").arg(where, readBack));
    readBack_->show();
    // With a zero status, a non-empty Problem() is reported as a read-back that differs from the
    // value written, giving both values in the place's units or integer form.
    if (!result.Problem().isEmpty()) {
        parts_.dialogs.ShowMessage(
            QStringLiteral("%1 reads back as %2, not as the %3 written")
                .arg(where, readBack, WriteValueText(result.Value, place->target)));
    }
}

}  // namespace tracelet
