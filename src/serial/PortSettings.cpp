/*
 * Derives three texts from the configured port: the name shown to the user, the path passed to the
 * system, and the status bar summary. A non-empty DevicePath takes precedence over PortNumber in
 * the first two.
 */
#include "PortSettings.h"

namespace tracelet {

QString PortDisplayName(const PortSettings& settings) {
    if (!settings.DevicePath.isEmpty()) {
        return settings.DevicePath;
    }
    // PortNumber 3 gives "COM3".
    return QStringLiteral("COM%1").arg(settings.PortNumber);
}

QString PortDevicePath(const PortSettings& settings) {
    if (!settings.DevicePath.isEmpty()) {
        return settings.DevicePath;
    }
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\COM%1").arg(settings.PortNumber);
#else
    // PortNumber 1 gives /dev/ttyS0. Widening to 64 bits keeps the subtraction from overflowing
    // for the smallest int32.
    return QStringLiteral("/dev/ttyS%1").arg(static_cast<std::int64_t>(settings.PortNumber) - 1);
#endif
}

QString BuildPortSummary(const PortSettings& settings) {
    QString summary = QStringLiteral("|") + PortDisplayName(settings);
    summary += QStringLiteral("|Baud = %1").arg(settings.BaudRate);
    summary += QStringLiteral("|Data Length = %1").arg(settings.DataBits);
    // The labels are padded to one width, 10 characters for parity and 12 for stop bits, so the
    // summary keeps its layout. Codes 3 and 4 (mark, space) and unknown codes add no field.
    switch (settings.Parity) {
        case 0:
            summary += QStringLiteral("|NOPARITY  ");
            break;
        case 1:
            summary += QStringLiteral("|ODDPARITY ");
            break;
        case 2:
            summary += QStringLiteral("|EVENPARITY");
            break;
        default:
            break;
    }
    switch (settings.StopBits) {
        case 0:
            summary += QStringLiteral("|ONESTOPBIT  ");
            break;
        case 1:
            summary += QStringLiteral("|ONE5STOPBITS");
            break;
        case 2:
            summary += QStringLiteral("|TWOSTOPBITS ");
            break;
        default:
            break;
    }
    return summary;
}

}  // namespace tracelet
