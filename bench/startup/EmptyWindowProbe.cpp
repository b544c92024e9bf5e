// tracelet-startup-empty: an empty Qt main window of the main window's first size, in a program
// that links Qt Widgets only; says when its first paint is done, then ends.

#include "FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    QMainWindow window;
    // The main window's first size (its minimum).
    window.resize(1024, 660);
    window.installEventFilter(&firstPaint);
    window.show();
    return application.exec();
}
