/*
 * Checks and converts the text of a channel address edit, and formats a stored address back into
 * eight upper-case hex digits. A rejected text shows a message and leaves the channel's Address as
 * it was.
 */
#include "ChannelAddress.h"

#include "common/StrToInt.h"
#include "common/UserDialogs.h"

namespace tracelet {

namespace {

bool IsUpperHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

}  // namespace

AddressEditOutcome LeaveAddressEdit(std::size_t channel, const QString& text,
                                    ChannelConfigs& configs, UserDialogs& dialogs) {
    for (const QChar c : text) {
        if (!IsUpperHexDigit(c)) {
            dialogs.ShowMessage(QStringLiteral("CH%1 invalid address!").arg(channel + 1));
            return AddressEditOutcome::InvalidCharacter;
        }
    }
    // The characters were already checked, so the text is read as hexadecimal: "1A" is converted
    // as "0x1A", giving 26.
    const std::string converted = "0x" + text.toStdString();
    const auto value = TryStrToInt(converted);
    if (!value) {
        dialogs.ShowMessage(QString::fromStdString(NotAnIntegerMessage(converted)));
        return AddressEditOutcome::ConversionFailed;
    }
    configs[channel].Address = static_cast<std::uint32_t>(*value);
    return AddressEditOutcome::Accepted;
}

QString FormatAddress(std::uint32_t address) {
    // Pads to eight digits with zeros before upper-casing, so 0x1a gives "0000001A".
    return QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace tracelet
