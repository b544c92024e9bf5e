/*
 * Copies the ports that Qt's QSerialPortInfo reports into plain SystemPortInfo values, and builds
 * a one-line label for a port from its maker, product and serial strings, falling back to its USB
 * ids. Each string passes through Printable before it is compared or joined, so the prefix test
 * and the length bound both see the cleaned text.
 */
#include "SystemPorts.h"

#include <QSerialPortInfo>
#include <QStringList>

namespace tracelet {

namespace {

// Room for a maker, a product and a serial number; a device may report anything.
constexpr qsizetype kMaxPieceLength = 48;

QString Printable(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // Control characters become spaces first so that simplified() then collapses each run into
        // one space and trims the ends: "Acme\tUART\n" becomes "Acme UART".
        kept.append(c.isPrint() ? c : QChar(u' '));
    }
    kept = kept.simplified();
    if (kept.size() > kMaxPieceLength) {
        // Keeps 47 characters and adds one closing character, so the result is exactly
        // kMaxPieceLength long.
        kept = kept.left(kMaxPieceLength - 1) + QChar(0x2026);
    }
    return kept;
}

QString HexId(std::uint16_t id) {
    // Four lowercase hex digits, zero-padded: id 1027 gives "0403".
    return QStringLiteral("%1").arg(id, 4, 16, QChar(u'0'));
}

}  // namespace

std::vector<SystemPortInfo> ListSystemPorts() {
    std::vector<SystemPortInfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SystemPortInfo port{info.systemLocation(), info.manufacturer(), info.description(),
                            info.serialNumber(),   std::nullopt,        std::nullopt};
        if (info.hasVendorIdentifier()) {
            port.vendorId = info.vendorIdentifier();
        }
        if (info.hasProductIdentifier()) {
            port.productId = info.productIdentifier();
        }
        ports.push_back(port);
    }
    return ports;
}

QString DescribeSystemPort(const SystemPortInfo& port) {
    const QString manufacturer = Printable(port.manufacturer);
    const QString description = Printable(port.description);
    const QString serial = Printable(port.serialNumber);

    QStringList name;
    // Product strings often begin with the maker's name already ("Acme AC232 USB UART").
    if (!manufacturer.isEmpty() && !description.startsWith(manufacturer, Qt::CaseInsensitive)) {
        name << manufacturer;
    }
    if (!description.isEmpty()) {
        name << description;
    }
    // Only when neither maker nor product named anything and both ids are known; one id alone is
    // not shown.
    if (name.isEmpty() && port.vendorId && port.productId) {
        name << QStringLiteral("USB %1:%2").arg(HexId(*port.vendorId), HexId(*port.productId));
    }
    QString text = name.join(u' ');
    if (!serial.isEmpty()) {
        const QString serialText = QStringLiteral("serial %1").arg(serial);
        text = text.isEmpty() ? serialText : QStringLiteral("%1 (%2)").arg(text, serialText);
    }
    return text;
}

}  // namespace tracelet
