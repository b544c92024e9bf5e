#include "Program.h"
#include "common/SignalPipe.h"
#include "files/FileSizeSignal.h"
#include "files/SettingsLocation.h"
#include "widgets/QtUserDialogs.h"

#include <QApplication>

#include <exception>

namespace {

// "--workspace FILE": the workspace to start from; without a file name, a message and none.
QString WorkspaceArgument(const QStringList& arguments, tracelet::UserDialogs& dialogs) {
    const qsizetype option = arguments.indexOf(QStringLiteral("--workspace"));
    if (option < 0) {
        return {};
    }
    if (option + 1 >= arguments.size() || arguments[option + 1].isEmpty()) {
        dialogs.ShowMessage(QStringLiteral("--workspace needs a file name"));
        return {};
    }
    return arguments[option + 1];
}

}  // namespace

int main(int argc, char** argv) {
    tracelet::IgnoreBrokenPipes();
    QApplication application(argc, argv);
    // Ties the window to the installed menu entry, whose icon the desktop then shows for it.
    QGuiApplication::setDesktopFileName(QStringLiteral("tracelet"));
    tracelet::TreatFileSizeLimitAsWriteError();
    tracelet::QtUserDialogs dialogs;
    // Installed before the windows, so that a signal during start-up also ends the program as
    // File > Exit does, once the event loop runs; a second one ends it at once.
    tracelet::SignalPipe shutdownSignals;
    // The handlers catch their own errors; one that still escapes is shown before the program
    // ends, never a silent abort.
    try {
        tracelet::Program program(tracelet::SettingsFolder(), dialogs,
                                  tracelet::MeasureSettingsPath(),
                                  WorkspaceArgument(application.arguments(), dialogs));
        QObject::connect(&shutdownSignals, &tracelet::SignalPipe::Requested, &application,
                         [&program] {
                             program.CloseAllWindows();
                             // Modal loops still running (a message box) end too.
                             QCoreApplication::quit();
                         });
        program.form1.show();
        application.exec();
    } catch (const std::exception& error) {
        dialogs.ShowMessage(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        dialogs.ShowMessage(QString());
    }
    return 0;
}
