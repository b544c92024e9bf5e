#pragma once

#include <QString>

#include <optional>

namespace tracelet {

// The folder of the running program's executable, from the application object when there is one,
// else from the system (/proc/self/exe); empty when neither knows.
QString ProgramFolder();

// The install rules put the programs into <prefix>/bin and their data and private libraries into
// <prefix>/lib/tracelet. That folder beside the program's own tells an installed program; a build
// tree or a folder the user copied the program into has no such neighbour.
std::optional<QString> InstalledDataFolder(const QString& programFolder);

}  // namespace tracelet
