#pragma once

#include "AtomicSave.h"
#include "SettingsFile.h"
#include "measure/MeasureSettings.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tracelet {

// A whole setup kept in a file of the user's choice, so a team shares it and a user keeps one per
// board: what config.dat holds (channels, port, link mode) and the main window's groups of
// tracelet.ini. INI text: a [Workspace] group naming the format, [Port], [Setup], then the
// tracelet.ini groups as that file has them.
struct Workspace {
    StoredSettings Setup;
    MeasureSettings Measure;
    // Groups of the windows above the files (the terminal's), as INI text written after the
    // others. A load leaves it empty: each window reads its own groups from the file.
    QByteArray WindowGroups;

    bool operator==(const Workspace&) const = default;
};

// Far above any real workspace (a few kilobytes), so a wrong file is refused before it is read.
inline constexpr qint64 kWorkspaceMaxFileSize = 1024 * 1024;

// The workspace, or nothing and in `error` a message naming the file and the first value or
// line that is wrong. A file is taken whole or not at all.
std::optional<Workspace> LoadWorkspace(const QString& path, QString& error);

SaveResult SaveWorkspace(const QString& path, const Workspace& workspace);

}  // namespace tracelet
