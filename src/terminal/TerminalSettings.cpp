/*
 * Converts TerminalSettings to INI text and back. EncodeTerminalSettings writes an options group,
 * a history group and one group per defined macro. SaveTerminalSettings passes that text to
 * SaveIniGroups along with IsTerminalGroup, which tells which of the file's groups are the
 * terminal's. LoadTerminalSettings reads the same groups through QSettings. A group is written
 * only when it holds something other than the defaults, and loading keeps the default for any
 * value it cannot read, so a file with no terminal groups loads as the plain terminal.
 */
#include "TerminalSettings.h"

#include "common/IniText.h"
#include "files/IniGroupsFile.h"

#include <QSettings>

namespace tracelet {

namespace {

// This is also the prefix that IsTerminalGroup matches, so every terminal group name must start
// with it; "TerminalHistory" and "TerminalMacroN" both do.
const QString kOptionsGroup = QStringLiteral("Terminal");
const QString kHistoryGroup = QStringLiteral("TerminalHistory");

// Slots count from 0 but group names count from 1: slot 0 is stored as [TerminalMacro1].
QString MacroGroup(std::size_t index) {
    return QStringLiteral("TerminalMacro%1").arg(index + 1);
}

QByteArray FormatName(SendFormat format) {
    return format == SendFormat::Hex ? "Hex" : "Text";
}

// Only the exact, case-sensitive spellings "Hex" and "Text" are accepted; an empty or absent value
// matches neither, so callers can drop the entry.
std::optional<SendFormat> ReadFormat(const IniGroup& group, QStringView key) {
    const QString text = group.Text(key);
    if (text == u"Hex") {
        return SendFormat::Hex;
    }
    if (text == u"Text") {
        return SendFormat::Text;
    }
    return std::nullopt;
}

// The blank line after the last key separates this group from the next one in the joined text.
QByteArray EncodeMacro(const Macro& macro, std::size_t index) {
    return IniGroupHeader(MacroGroup(index)) + "Name=" + IniQuoted(macro.name) +
           "\nContent=" + IniQuoted(macro.content) + "\nFormat=" + FormatName(macro.format) +
           "\nCrc=" + IniFlag(macro.crc) + "\nPeriodMs=" + QByteArray::number(macro.periodMs) +
           "\n\n";
}

// A macro survives only if its Format reads as Hex or Text, its PeriodMs parses as an integer and
// MacroProblem finds nothing. A slot with no group has no Format, so it comes back empty.
std::optional<Macro> DecodeMacro(const QSettings& ini, std::size_t index) {
    const IniGroup group(ini, MacroGroup(index));
    Macro macro;
    macro.name = group.Text(u"Name");
    macro.content = group.Text(u"Content");
    const std::optional<SendFormat> format = ReadFormat(group, u"Format");
    bool ok = false;
    // An absent PeriodMs falls back to 0 and parses with ok set; a value such as "abc" clears ok
    // and drops the macro.
    macro.periodMs = group.Value(u"PeriodMs", 0).toInt(&ok);
    if (!format || !ok) {
        return std::nullopt;
    }
    macro.format = *format;
    macro.crc = group.Flag(u"Crc", false);
    if (!MacroProblem(macro).isEmpty()) {
        return std::nullopt;
    }
    return macro;
}

// Every group whose name begins with "Terminal" counts as the terminal's.
bool IsTerminalGroup(QStringView group) {
    return group.startsWith(kOptionsGroup);
}

}  // namespace

QByteArray EncodeTerminalSettings(const TerminalSettings& settings) {
    QByteArray text;
    // Groups only once something differs from the plain terminal, so its file stays as it was.
    if (settings.lineEnding != LineEnding::CrLf || settings.dumpView || settings.timestamps) {
        // Every option key is written once the group exists, even those still at their defaults.
        text += IniGroupHeader(kOptionsGroup) +
                "LineEnding=" + LineEndingName(settings.lineEnding).toLatin1() +
                "\nDumpView=" + IniFlag(settings.dumpView) +
                "\nTimestamps=" + IniFlag(settings.timestamps) + "\n\n";
    }
    if (!settings.history.empty()) {
        text += IniGroupHeader(kHistoryGroup);
        // Keys count from 1: history[0] becomes Entry1, Entry1Format and Entry1Crc. Loading reads
        // keys only up to SendHistory::kCapacity.
        for (std::size_t i = 0; i < settings.history.size(); ++i) {
            const SendInput& entry = settings.history[i];
            const QByteArray key = "Entry" + QByteArray::number(i + 1);
            text += key + '=' + IniQuoted(entry.text) + '\n';
            text += key + "Format=" + FormatName(entry.format) + '\n';
            text += key + "Crc=" + IniFlag(entry.crc) + '\n';
        }
        text += '\n';
    }
    // A slot keeps its own group number, so gaps stay in place: a lone macro in slot 2 is written
    // as [TerminalMacro3] and read back into slot 2.
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        if (settings.macros[i].IsDefined()) {
            text += EncodeMacro(settings.macros[i], i);
        }
    }
    return text;
}

TerminalSettings LoadTerminalSettings(const QString& iniPath) {
    TerminalSettings settings;
    const QSettings ini(IniPathToRead(iniPath), QSettings::IniFormat);
    const IniGroup options(ini, kOptionsGroup);
    // An absent or unknown name keeps the CrLf default.
    if (const auto ending = LineEndingFromName(options.Text(u"LineEnding"))) {
        settings.lineEnding = *ending;
    }
    settings.dumpView = options.Flag(u"DumpView", false);
    settings.timestamps = options.Flag(u"Timestamps", false);

    const IniGroup history(ini, kHistoryGroup);
    // Keys are read in order, so the newest-first order survives. An entry with an unreadable
    // format or empty text is skipped and later ones move up: if Entry2 is broken, Entry3 becomes
    // history[1].
    for (std::size_t i = 1; i <= SendHistory::kCapacity; ++i) {
        const QString key = QStringLiteral("Entry") + QString::number(i);
        const std::optional<SendFormat> format =
            ReadFormat(history, key + QStringLiteral("Format"));
        const QString text = history.Text(key);
        if (format && !text.isEmpty()) {
            settings.history.push_back(
                {text, *format, history.Flag(key + QStringLiteral("Crc"), false)});
        }
    }
    // A slot that fails to decode keeps the default MacroSet entry.
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        if (const std::optional<Macro> macro = DecodeMacro(ini, i)) {
            settings.macros[i] = *macro;
        }
    }
    return settings;
}

SaveResult SaveTerminalSettings(const QString& iniPath, const TerminalSettings& settings) {
    return SaveIniGroups(iniPath, IsTerminalGroup, EncodeTerminalSettings(settings));
}

}  // namespace tracelet
