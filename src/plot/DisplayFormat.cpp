/*
 * Formats a channel readout as signed decimal or as four upper case hexadecimal digits.
 */
#include "DisplayFormat.h"

namespace tracelet {

QString FormatReadout(std::int32_t value, DisplayFormat format) {
    if (format == DisplayFormat::Hex) {
        // E.g. -1 keeps 0xFFFF and shows "FFFF".
        const auto low16 = static_cast<std::uint32_t>(value) & 0xFFFFu;
        return QStringLiteral("%1").arg(low16, 4, 16, QLatin1Char('0')).toUpper();
    }
    return QString::number(value);
}

}  // namespace tracelet
