// tracelet-startup-probe: starts the program's main window as the program does and says when its
// first paint is done; then it ends. tracelet-startup-empty does the same for an empty Qt main
// window of the same size in a program that links Qt Widgets only. The start-up benchmark runs
// each as a fresh process per sample.

#include "FirstPaint.h"
#include "app/Program.h"
#include "common/RecordingDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    QTemporaryDir settingsFolder;
    tracelet::RecordingDialogs dialogs;
    tracelet::Program program(settingsFolder.path(), dialogs,
                              settingsFolder.filePath(QStringLiteral("tracelet.ini")));
    program.form1.installEventFilter(&firstPaint);
    program.form1.show();
    return application.exec();
}
