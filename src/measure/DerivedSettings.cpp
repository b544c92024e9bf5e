/*
 * Reads and writes the derived channels in the [Derived] ini group. Writing compares with
 * DefaultDerivedChannels: nothing at all when all match, otherwise only the channels that differ,
 * each in full. Reading starts from the defaults, takes only channels that have a Kind key, parses
 * them with ReadChannel and compiles the expression with DerivedEvaluator::ExpressionError against
 * the channels accepted so far. A channel that fails goes back to its default, and a line naming
 * it goes to the refusals.
 */
#include "DerivedSettings.h"

#include "DerivedEvaluator.h"
#include "common/IniText.h"

#include <array>
#include <optional>

namespace tracelet {

namespace {

const QString kGroup = QStringLiteral("Derived");
// Position in each table is the enum value: reading casts the chosen index to the enum and writing
// indexes by the enum, so the orders must match DerivedKind, PairType and the HighWordFirst flag
// (1 = high first).
const std::array<const char*, 3> kKindNames{"Off", "WordPair", "Expression"};
const std::array<const char*, 3> kTypeNames{"int32", "uint32", "float32"};
const std::array<const char*, 2> kOrderNames{"LowWordFirst", "HighWordFirst"};

QString Key(std::size_t k, const char* name) {
    return DerivedName(k) + QLatin1String(name);
}

QByteArray KeyBytes(std::size_t k, const char* name) {
    return Key(k, name).toLatin1();
}

QString ColourText(std::uint32_t rgb) {
    // Pads to six upper-case hex digits: 0xff8000 becomes "#FF8000", which ParseColour reads back.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<std::uint32_t> ParseColour(const QString& text) {
    // Only '#' followed by six characters, which toUInt must accept as hex; "#00ff00" gives
    // 0x00FF00.
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#'))) {
        return std::nullopt;
    }
    bool ok = false;
    const std::uint32_t rgb = text.mid(1).toUInt(&ok, 16);
    return ok ? std::optional<std::uint32_t>(rgb) : std::nullopt;
}

// Channel k as the group has it, or the name of the first entry that does not read.
std::optional<QString> ReadChannel(const IniGroup& group, std::size_t k, DerivedChannel& channel) {
    const std::optional<int> kind = group.Choice(Key(k, "Kind"), kKindNames);
    if (!kind) {
        return Key(k, "Kind");
    }
    channel.Kind = static_cast<DerivedKind>(*kind);
    channel.Title = group.Text(Key(k, "Title"));
    channel.Unit = group.Text(Key(k, "Unit"));
    // A missing colour keeps whatever channel held, the default passed in by the caller.
    if (group.Has(Key(k, "Colour"))) {
        const std::optional<std::uint32_t> rgb = ParseColour(group.Text(Key(k, "Colour")));
        if (!rgb) {
            return Key(k, "Colour");
        }
        channel.Rgb = *rgb;
    }
    if (channel.Kind == DerivedKind::WordPair) {
        const std::optional<int> pair = group.Integer(Key(k, "Pair"));
        // The file numbers pairs from 1, FirstChannel from 0: Pair=2 gives FirstChannel 1,
        // accepted only if IsPairStart(1).
        if (!pair || !IsPairStart(*pair - 1)) {
            return Key(k, "Pair");
        }
        channel.FirstChannel = *pair - 1;
        const std::optional<int> type = group.Choice(Key(k, "Type"), kTypeNames);
        if (!type) {
            return Key(k, "Type");
        }
        channel.Type = static_cast<PairType>(*type);
        const std::optional<int> order = group.Choice(Key(k, "Order"), kOrderNames);
        if (!order) {
            return Key(k, "Order");
        }
        channel.HighWordFirst = *order == 1;
    }
    // The expression is only stored here; the caller compiles it.
    if (channel.Kind == DerivedKind::Expression) {
        channel.Expression = group.Text(Key(k, "Expression"));
    }
    return std::nullopt;
}

}  // namespace

bool IsDerivedSettingsGroup(QStringView group) {
    return group == kGroup;
}

QByteArray DerivedSettingsIni(const DerivedChannels& channels) {
    const DerivedChannels defaults = DefaultDerivedChannels();
    // All defaults write no group at all.
    if (channels == defaults) {
        return {};
    }
    QByteArray text = '\n' + IniGroupHeader(kGroup);
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        const DerivedChannel& channel = channels[k];
        // A channel left out is read back as its default, so nothing is lost.
        if (channel == defaults[k]) {
            continue;
        }
        text +=
            KeyBytes(k, "Kind") + '=' + kKindNames[static_cast<std::size_t>(channel.Kind)] + '\n';
        if (channel.Kind == DerivedKind::WordPair) {
            // Written 1-based, matching the -1 in ReadChannel.
            text += KeyBytes(k, "Pair") + '=' + QByteArray::number(channel.FirstChannel + 1) + '\n';
            text += KeyBytes(k, "Type") + '=' + kTypeNames[static_cast<std::size_t>(channel.Type)] +
                    '\n';
            text += KeyBytes(k, "Order") + '=' + kOrderNames[channel.HighWordFirst ? 1 : 0] + '\n';
        }
        if (channel.Kind == DerivedKind::Expression) {
            text += KeyBytes(k, "Expression") + '=' + IniQuoted(channel.Expression) + '\n';
        }
        text += KeyBytes(k, "Title") + '=' + IniQuoted(channel.Title) + '\n';
        text += KeyBytes(k, "Unit") + '=' + IniQuoted(channel.Unit) + '\n';
        text += KeyBytes(k, "Colour") + '=' + ColourText(channel.Rgb).toLatin1() + '\n';
    }
    return text;
}

DerivedChannels ReadDerivedSettings(const QSettings& ini, const QString& shownPath,
                                    const IniRefusals& refusals) {
    const IniGroup group(ini, kGroup);
    DerivedChannels channels = DefaultDerivedChannels();
    for (std::size_t k = 0; k < kDerivedCount; ++k) {
        if (!group.Has(Key(k, "Kind"))) {
            continue;
        }
        // Starts from the default, so keys absent from the file keep their default values.
        DerivedChannel read = channels[k];
        const std::optional<QString> wrong = ReadChannel(group, k, read);
        QString reason;
        if (wrong) {
            reason = QStringLiteral("%1 does not read").arg(*wrong);
        } else {
            // Stored before the check, since ExpressionError reads channel k from the array, with
            // earlier channels already accepted or reset.
            channels[k] = read;
            // Compiled against the channels read before it, as the evaluator will.
            if (const std::optional<QString> error =
                    DerivedEvaluator::ExpressionError(channels, k)) {
                reason = *error;
                // Later channels are then compiled against this default, not the refused
                // definition.
                channels[k] = DefaultDerivedChannels()[k];
            }
        }
        if (!reason.isEmpty()) {
            refusals.Add(QStringLiteral("%1 in %2 was refused (%3); %1 is off.")
                             .arg(DerivedName(k), shownPath, reason));
        }
    }
    return channels;
}

}  // namespace tracelet
