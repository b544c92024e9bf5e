/*
 * Saves and loads a workspace as INI text: a [Workspace] group with Format=1, the [Port] and
 * [Setup] groups built here, then the measure settings, then the window groups appended as they
 * are held. Loading first reads the file's bytes to refuse anything unopenable, too large, or not
 * UTF-8 text free of zero characters. It then parses the file with QSettings and checks the format
 * version. Each group is read through StrictGroup, which keeps only the first bad value. A problem
 * in [Port] refuses the file before [Setup] is read, and the measure settings are checked last.
 */
#include "WorkspaceFile.h"

#include "FileBytes.h"
#include "IniGroupsFile.h"
#include "MeasureSettingsFile.h"
#include "NativePath.h"
#include "RegularFile.h"
#include "acquisition/ChannelAddress.h"
#include "common/IniText.h"

#include <QSettings>
#include <QStringDecoder>

#include <array>

namespace tracelet {

namespace {

const QString kFormatGroup = QStringLiteral("Workspace");
const QString kPortGroup = QStringLiteral("Port");
const QString kSetupGroup = QStringLiteral("Setup");
// A file whose Format is missing or differs from this is refused whole.
constexpr int kFormatVersion = 1;

// A stored code is the index of its name here, both when NameOf writes it and when Choice reads it
// back, so reordering these changes what saved files mean.
const std::array<const char*, 5> kParityNames{"None", "Odd", "Even", "Mark", "Space"};
const std::array<const char*, 3> kStopBitsNames{"1", "1.5", "2"};
const std::array<const char*, 2> kLinkModeNames{"Checksum", "Crc16"};
// As the port dialog and the command line offer them.
constexpr int kMinDataBits = 7;
constexpr int kMaxDataBits = 8;
// What config.dat holds: 20 characters when no zero byte ends the field.
constexpr qsizetype kMaxTitleLength = kTitleFieldSize;

// Channels are numbered from one in keys: Key(0, "Title") is "Title1".
QString Key(std::size_t channel, const char* name) {
    return QLatin1String(name) + QString::number(channel + 1);
}

// A stored code outside the names (config.dat keeps whatever it was given) is written as its
// number, which the reader then refuses by name.
template <std::size_t N>
QByteArray NameOf(std::int32_t code, const std::array<const char*, N>& names) {
    // A parity code of 7, for example, is written as "7", and loading that file then fails on
    // Parity.
    return code >= 0 && static_cast<std::size_t>(code) < N
               ? QByteArray(names[static_cast<std::size_t>(code)])
               : QByteArray::number(code);
}

QByteArray PortIni(const PortSettings& port, LinkMode mode) {
    return IniGroupHeader(kPortGroup) + "PortNumber=" + QByteArray::number(port.PortNumber) +
           "\nDevice=" + IniQuoted(port.DevicePath) +
           "\nBaudRate=" + QByteArray::number(port.BaudRate) +
           "\nDataBits=" + QByteArray::number(port.DataBits) +
           "\nParity=" + NameOf(port.Parity, kParityNames) +
           "\nStopBits=" + NameOf(port.StopBits, kStopBitsNames) +
           "\nLinkMode=" + kLinkModeNames[IsCrc16(mode) ? 1 : 0] + "\n\n";
}

// Any non-zero enable flag is written as true, so a stored 5 loads back as 1.
QByteArray SetupIni(const ChannelConfigs& channels) {
    QByteArray text = IniGroupHeader(kSetupGroup);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        text += Key(c, "Title").toLatin1() + '=' + IniQuoted(channels[c].Title) + '\n';
        text += Key(c, "Address").toLatin1() + "=0x" +
                FormatAddress(channels[c].Address).toLatin1() + '\n';
        text += Key(c, "Ticked").toLatin1() + '=' + IniFlag(channels[c].Enabled != 0) + '\n';
    }
    return text + '\n';
}

// Reads the values of one group strictly: the first one missing or wrong is remembered, and
// named in the message.
class StrictGroup {
  public:
    StrictGroup(const QSettings& ini, const QString& name) : group_(ini, name), name_(name) {}

    // A missing or out-of-range value gives the low bound so reading goes on; the load is refused
    // afterwards through Problem.
    int Integer(const QString& key, int low, int high) {
        const std::optional<int> value = group_.Integer(key);
        if (!value || *value < low || *value > high) {
            Wrong(key, QStringLiteral("a whole number from %1 to %2").arg(low).arg(high));
            return low;
        }
        return *value;
    }

    template <std::size_t N>
    int Choice(const QString& key, const std::array<const char*, N>& names) {
        if (const std::optional<int> index = group_.Choice(key, names)) {
            return *index;
        }
        QStringList allowed;
        for (const char* name : names) {
            allowed.append(QLatin1String(name));
        }
        Wrong(key, QStringLiteral("one of ") + allowed.join(QStringLiteral(", ")));
        // 0 is only a placeholder; the recorded problem refuses the load.
        return 0;
    }

    bool Flag(const QString& key) {
        const QString text = group_.Text(key);
        // Only the exact lowercase words pass.
        if (text != u"true" && text != u"false") {
            Wrong(key, QStringLiteral("true or false"));
        }
        return text == u"true";
    }

    std::uint32_t Address(const QString& key) {
        const QString text = group_.Text(key);
        bool ok = false;
        // Parses the digits after the two-character prefix; "0x" alone leaves nothing to parse and
        // fails, and more than 10 characters means more than 8 digits.
        const std::uint32_t address = text.mid(2).toUInt(&ok, 16);
        if (!text.startsWith(u"0x", Qt::CaseInsensitive) || text.size() > 10 || !ok) {
            Wrong(key, QStringLiteral("an address of 0x and up to 8 hex digits"));
            return 0;
        }
        return address;
    }

    QString Title(const QString& key) {
        const QString text = group_.Text(key);
        bool latin1 = true;
        for (const QChar character : text) {
            latin1 = latin1 && character.unicode() <= 0xff;
        }
        // The text comes back even when wrong, since Problem refuses the load afterwards; an empty
        // title passes only when the key is present.
        if (!group_.Has(key) || text.size() > kMaxTitleLength || !latin1) {
            Wrong(key,
                  QStringLiteral("a title of at most %1 Latin-1 characters").arg(kMaxTitleLength));
        }
        return text;
    }

    QString Text(const QString& key) const { return group_.Text(key); }

    // "[Port] BaudRate=abc is wrong: it takes ...", or empty when every value read.
    const QString& Problem() const { return problem_; }

  private:
    void Wrong(const QString& key, const QString& takes) {
        // Later problems are ignored, so the message names the first bad value in reading order.
        if (!problem_.isEmpty()) {
            return;
        }
        problem_ = group_.Has(key) ? QStringLiteral("[%1] %2=%3 is wrong: it takes %4.")
                                         .arg(name_, key, group_.Text(key), takes)
                                   : QStringLiteral("[%1] has no %2 (%3).").arg(name_, key, takes);
    }

    IniGroup group_;
    QString name_;
    QString problem_;
};

// The bytes of a regular file of workspace size, or nothing with the reason in `error`.
std::optional<QByteArray> ReadWorkspaceBytes(const QString& path, QString& error) {
    QFile file;
    QString whyNot;
    // Opened by native name through OpenRegularFileForReading, so a pipe or device is refused
    // without waiting.
    if (!OpenRegularFileForReading(NativePath(path), file, &whyNot)) {
        error = QStringLiteral("Can't open the workspace %1: %2")
                    .arg(ShownPath(NativePath(path)), whyNot);
        return std::nullopt;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > kWorkspaceMaxFileSize) {
        error = QStringLiteral("%1 is no workspace: it has %2 bytes, a workspace at most %3.")
                    .arg(ShownPath(NativePath(path)))
                    .arg(file.size())
                    .arg(kWorkspaceMaxFileSize);
        return std::nullopt;
    }
    // Reading at most one byte past the limit bounds the read even if the file grew after the size
    // check.
    QByteArray bytes = file.read(kWorkspaceMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Can't read the workspace %1: %2")
                    .arg(ShownPath(NativePath(path)), file.errorString());
        return std::nullopt;
    }
    return bytes;
}

bool IsText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    // A zero character is refused even though it is valid UTF-8.
    return !decoder.hasError() && !decoded.contains(QChar(0));
}

}  // namespace

std::optional<Workspace> LoadWorkspace(const QString& path, QString& error) {
    const std::optional<QByteArray> bytes = ReadWorkspaceBytes(path, error);
    if (!bytes) {
        return std::nullopt;
    }
    const QString shown = ShownPath(NativePath(path));
    // Each refusal puts the shown path before its reason: "<path> is no workspace: it is not
    // text."
    const auto refuse = [&](const QString& why) {
        error = QStringLiteral("%1 is no workspace: %2").arg(shown, why);
        return std::nullopt;
    };
    if (!IsText(*bytes)) {
        return refuse(QStringLiteral("it is not text."));
    }
    // QSettings reads the file again on its own, from IniPathToRead(path); the bytes above only
    // decide whether it is tried.
    const QSettings ini(IniPathToRead(path), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        return refuse(QStringLiteral("it is not INI text."));
    }
    // A missing or non-numeric Format gives no value and so fails this comparison too.
    if (IniGroup(ini, kFormatGroup).Integer(u"Format") != kFormatVersion) {
        return refuse(
            QStringLiteral("it has no [Workspace] group with Format=%1.").arg(kFormatVersion));
    }

    Workspace workspace;
    StrictGroup port(ini, kPortGroup);
    PortSettings& settings = workspace.Setup.Port;
    settings.PortNumber = port.Integer(QStringLiteral("PortNumber"), 1, INT32_MAX);
    settings.DevicePath = port.Text(QStringLiteral("Device"));
    settings.BaudRate = port.Integer(QStringLiteral("BaudRate"), 1, INT32_MAX);
    settings.DataBits = port.Integer(QStringLiteral("DataBits"), kMinDataBits, kMaxDataBits);
    settings.Parity = port.Choice(QStringLiteral("Parity"), kParityNames);
    settings.StopBits = port.Choice(QStringLiteral("StopBits"), kStopBitsNames);
    // Choice index 0 is Checksum and anything else Crc16, matching the order of kLinkModeNames.
    workspace.Setup.Mode = port.Choice(QStringLiteral("LinkMode"), kLinkModeNames) == 0
                               ? LinkMode::Checksum
                               : LinkMode::Crc16;
    // Port problems are reported before [Setup] is read, so the message names only one group.
    if (!port.Problem().isEmpty()) {
        return refuse(port.Problem());
    }

    StrictGroup setup(ini, kSetupGroup);
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        ChannelConfig& channel = workspace.Setup.Channels[c];
        channel.Title = setup.Title(Key(c, "Title"));
        channel.Address = setup.Address(Key(c, "Address"));
        channel.Enabled = setup.Flag(Key(c, "Ticked")) ? 1 : 0;
    }
    if (!setup.Problem().isEmpty()) {
        return refuse(setup.Problem());
    }

    QStringList refused;
    workspace.Measure = ReadMeasureSettings(ini, shown, &refused);
    // Measure-setting refusals come as separate lines and make up the whole error text, without
    // the "is no workspace" prefix.
    if (!refused.isEmpty()) {
        error = refused.join(u'\n');
        return std::nullopt;
    }
    return workspace;
}

SaveResult SaveWorkspace(const QString& path, const Workspace& workspace) {
    // The groups follow in the order LoadWorkspace checks them, each ended by a blank line;
    // WindowGroups are appended unchanged at the end.
    const QByteArray text =
        IniGroupHeader(kFormatGroup) + "Format=" + QByteArray::number(kFormatVersion) + "\n\n" +
        PortIni(workspace.Setup.Port, workspace.Setup.Mode) + SetupIni(workspace.Setup.Channels) +
        MeasureSettingsIni(workspace.Measure) + '\n' + workspace.WindowGroups;
    return SaveAtomically(path, text);
}

}  // namespace tracelet
