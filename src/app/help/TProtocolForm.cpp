/*
 * Shows a read-only, fixed-size help window whose text comes from HelpText. That text is a
 * description of the serial frames of both link protocols, followed by each file embedded under
 * the firmware resource folder, each one headed by a rule and its name. The frame text lines up
 * its fields in columns padded with spaces, so the view uses the system fixed-pitch font and no
 * wrapping. HelpText registers the firmware resources on each call, before it lists the folder.
 */
#include "TProtocolForm.h"

#include "widgets/CentreOnScreen.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, from the global namespace.
static void RegisterFirmwareResource() {
    Q_INIT_RESOURCE(firmware);
}

namespace tracelet {

namespace {

// A horizontal rule of 78 dashes that separates the sections of the frame description and the
// embedded files.
const QString kRule = QString(78, u'-');

QString FrameDescriptions() {
    QStringList lines;
    lines << QStringLiteral(
                 "Tracelet offers two link protocols: Check Sum and CRC16 "
                 "(Setup > Communication Protocol).")
          << kRule << QStringLiteral("CHECK SUM mode, computer to target")
          << QStringLiteral("Pressing RUN sends 17 bytes on the serial port:")
          << QStringLiteral("  CH1_LL CH1_LH CH1_HL CH1_HH   CH1 address, bits 0-7 first")
          << QStringLiteral("  CH2_LL CH2_LH CH2_HL CH2_HH   CH2 address")
          << QStringLiteral("  CH3_LL CH3_LH CH3_HL CH3_HH   CH3 address")
          << QStringLiteral("  CH4_LL CH4_LH CH4_HL CH4_HH   CH4 address")
          << QStringLiteral("  CHECKSUM                      sum of the 16 bytes above, modulo 256")
          << QStringLiteral("A channel that is switched off is sent as four zero bytes.") << kRule
          << QStringLiteral("CHECK SUM mode, target to computer")
          << QStringLiteral("Every sample period the target sends 9 bytes:")
          << QStringLiteral("  CH1_L CH1_H                   CH1 16-bit value, low byte first")
          << QStringLiteral("  CH2_L CH2_H                   CH2 value")
          << QStringLiteral("  CH3_L CH3_H                   CH3 value")
          << QStringLiteral("  CH4_L CH4_H                   CH4 value")
          << QStringLiteral("  CHECKSUM                      sum of the 8 bytes above, modulo 256")
          << kRule << QStringLiteral("CRC16 mode, computer to target")
          << QStringLiteral("Pressing RUN sends 18 bytes on the serial port:")
          << QStringLiteral("  the same 16 address bytes as in check sum mode, then")
          << QStringLiteral(
                 "  CRC_L CRC_H                   CRC_CHECK of the 16 bytes, low byte "
                 "first")
          << kRule << QStringLiteral("CRC16 mode, target to computer")
          << QStringLiteral("Every sample period the target sends 10 bytes:")
          << QStringLiteral("  the same 8 data bytes as in check sum mode, then")
          << QStringLiteral(
                 "  CRC_L CRC_H                   CRC_CHECK of the 8 bytes, low byte "
                 "first")
          << kRule
          << QStringLiteral(
                 "CRC_CHECK is CRC-16/MODBUS: start 0xFFFF, reflected "
                 "polynomial 0xA001, no final XOR;")
          << QStringLiteral(
                 "\"123456789\" gives 0x4B37. The reference target code below holds "
                 "the routine in C,")
          << QStringLiteral(
                 "with the receive, transmit and monitor routines of both modes; copy "
                 "it into the")
          << QStringLiteral("target firmware.");
    // The lines are joined with single newlines, so the result has no trailing newline; HelpText
    // puts a newline before each file it appends.
    return lines.join(u'\n');
}

}  // namespace

TProtocolForm::TProtocolForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProtocolForm"));
    setWindowTitle(QStringLiteral("Communication Protocol"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    // The text is built once, when the form is constructed, and is not reloaded while the form is
    // open.
    auto* memo = new QPlainTextEdit(HelpText());
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette palette = memo->palette();
    // Giving the text area the window's background makes the read-only text look like part of the
    // form rather than an edit field.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    memo->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    setFixedSize(847, 683);
    CentreOnScreen(*this);
}

QString TProtocolForm::HelpText() {
    // Registration has to come before QDir lists ":/firmware". Without it, the folder would show
    // no entries and only the frame descriptions would be returned.
    RegisterFirmwareResource();
    QString text = FrameDescriptions();
    const QDir firmware(QStringLiteral(":/firmware"));
    // Headers first: they show what the board supplies before the code that uses it.
    QStringList names = firmware.entryList({QStringLiteral("*.h")}, QDir::Files, QDir::Name);
    // Each pattern's list is sorted by name on its own, so b.h still comes before a.c: all headers
    // first, then all sources.
    names += firmware.entryList({QStringLiteral("*.c")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(firmware.filePath(name));
        // A file that cannot be opened is skipped without a message. If no file opens, the text is
        // the frame descriptions alone.
        if (file.open(QIODevice::ReadOnly)) {
            // Each file adds a newline, a rule, the heading with its name, a second rule, and then
            // its bytes decoded as UTF-8.
            text += u'\n' + kRule + QStringLiteral("\nReference target code (") + name +
                    QStringLiteral(")\n") + kRule + u'\n' + QString::fromUtf8(file.readAll());
        }
    }
    return text;
}

}  // namespace tracelet
