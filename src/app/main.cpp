#include "Program.h"
#include "common/QtUserDialogs.h"
#include "files/SettingsLocation.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    tracelet::QtUserDialogs dialogs;
    tracelet::Program program(tracelet::SettingsFolder(), dialogs);
    program.form1.show();
    application.exec();
    return 0;
}
