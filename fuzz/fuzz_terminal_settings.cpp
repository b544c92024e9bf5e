// The terminal's part of tracelet.ini over arbitrary bytes: reading must never crash, whatever it
// takes must be usable (every macro sendable, the history within its size), and writing it back
// must read as the same settings.
#include "terminal/TerminalSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QTemporaryDir& Folder() {
    static const QTemporaryDir folder;
    return folder;
}

void WriteFile(const QString& path, const char* data, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data, size) != size) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Folder().isValid()) {
        std::abort();
    }
    const QString input = Folder().filePath(QStringLiteral("input.ini"));
    const QString output = Folder().filePath(QStringLiteral("output.ini"));
    WriteFile(input, reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    const tracelet::TerminalSettings settings = tracelet::LoadTerminalSettings(input);

    if (settings.history.size() > tracelet::SendHistory::kCapacity) {
        std::abort();
    }
    for (const tracelet::Macro& macro : settings.macros) {
        if (macro.IsDefined() && !tracelet::MacroProblem(macro).isEmpty()) {
            std::abort();
        }
    }

    QFile::remove(output);
    if (!tracelet::SaveTerminalSettings(output, settings) ||
        tracelet::LoadTerminalSettings(output) != settings) {
        std::abort();
    }
    return 0;
}
