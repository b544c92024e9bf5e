/*
 * Starts an outside desktop program for the Tools menu. The two list functions give the
 * candidates, one program on Windows and several elsewhere. StartFirstInstalled tries them in list
 * order and moves on when a program is missing or fails to start. StartTool adds a message naming
 * every candidate when none started.
 */
#include "ToolLauncher.h"

#include "common/UserDialogs.h"

#include <QProcess>
#include <QStandardPaths>

namespace tracelet {

QStringList CalculatorPrograms() {
#ifdef Q_OS_WIN
    return {QStringLiteral("calc")};
#else
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
            QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
#endif
}

QStringList TextEditorPrograms() {
#ifdef Q_OS_WIN
    return {QStringLiteral("notepad")};
#else
    return {QStringLiteral("gedit"),    QStringLiteral("gnome-text-editor"),
            QStringLiteral("kate"),     QStringLiteral("kwrite"),
            QStringLiteral("mousepad"), QStringLiteral("pluma"),
            QStringLiteral("xed"),      QStringLiteral("featherpad"),
            QStringLiteral("leafpad"),  QStringLiteral("xedit")};
#endif
}

std::optional<QString> StartFirstInstalled(const QStringList& programs,
                                           const QStringList& searchPaths) {
    for (const QString& program : programs) {
        const QString path = QStandardPaths::findExecutable(program, searchPaths);
        // A program that is found but fails to start does not end the search; the next candidate
        // is tried.
        if (!path.isEmpty() && QProcess::startDetached(path, {})) {
            return path;
        }
    }
    return std::nullopt;
}

void StartTool(const QString& toolName, const QStringList& programs, UserDialogs& dialogs,
               const QStringList& searchPaths) {
    if (!StartFirstInstalled(programs, searchPaths)) {
        dialogs.ShowMessage(QStringLiteral("No %1 could be started. Looked for: %2")
                                .arg(toolName, programs.join(QStringLiteral(", "))));
    }
}

}  // namespace tracelet
