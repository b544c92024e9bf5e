#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tracelet {

class UserDialogs;

// The desktop programs the Tools menu starts, first found first started.
QStringList CalculatorPrograms();
QStringList TextEditorPrograms();

// Starts the first of `programs` that is found in `searchPaths` (the PATH when empty) as a
// detached process, without a shell and without waiting for it. Returns the path started, or
// nothing when none was found or none could be started.
std::optional<QString> StartFirstInstalled(const QStringList& programs,
                                           const QStringList& searchPaths = {});

// As StartFirstInstalled; when nothing starts, tells the user which programs were looked for.
void StartTool(const QString& toolName, const QStringList& programs, UserDialogs& dialogs,
               const QStringList& searchPaths = {});

}  // namespace tracelet
