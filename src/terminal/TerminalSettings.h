#pragma once

#include "LineEnding.h"
#include "Macro.h"
#include "SendHistory.h"
#include "files/AtomicSave.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace tracelet {

// The terminal's choices kept in tracelet.ini, in groups of its own ([Terminal],
// [TerminalHistory], [TerminalMacro1]..[TerminalMacro8]); the file's other groups belong to the
// measuring settings and are left as they are. The defaults are the plain terminal.
struct TerminalSettings {
    std::vector<SendInput> history;  // newest first
    LineEnding lineEnding = LineEnding::CrLf;
    MacroSet macros;
    bool dumpView = false;
    bool timestamps = false;

    bool operator==(const TerminalSettings&) const = default;
};

// Missing or unreadable entries keep their defaults; a macro that could not be sent as read
// (bad content, period out of range) is left undefined.
TerminalSettings LoadTerminalSettings(const QString& iniPath);
// The groups as INI text; nothing for the plain terminal.
QByteArray EncodeTerminalSettings(const TerminalSettings& settings);
SaveResult SaveTerminalSettings(const QString& iniPath, const TerminalSettings& settings);

}  // namespace tracelet
