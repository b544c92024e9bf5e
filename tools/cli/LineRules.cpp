/*
 * Turns a --port text into the port settings: COMn in any case sets the port number and clears any
 * device name, and any other non-empty text names a device, with the demo device's name kept in
 * its constant spelling.
 */
#include "LineRules.h"

#include "common/StrToInt.h"

#include <QRegularExpression>

namespace tracelet::cli {

bool ApplyPort(const QString& text, PortSettings& port) {
    static const QRegularExpression comPattern(QStringLiteral("^COM([0-9]+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto match = comPattern.match(text);
    if (match.hasMatch()) {
        const auto number = TryStrToInt(match.captured(1).toStdString());
        // COM0, or a number TryStrToInt refuses, is bad and leaves the settings untouched; a bare
        // "COM" does not match and so names a device.
        if (!number || *number < 1) {
            return false;
        }
        port.PortNumber = *number;
        port.DevicePath.clear();
        return true;
    }
    if (text.isEmpty()) {
        return false;
    }
    port.DevicePath = text.compare(kDemoDevice, Qt::CaseInsensitive) == 0 ? kDemoDevice : text;
    return true;
}

}  // namespace tracelet::cli
