// tracelet-startup-probe: starts either the program's main window or an empty Qt main window of
// the same size, and prints one line when the window's first paint has been done; then it ends.
// The start-up benchmark runs it as a fresh process for each sample, so both sides pay the same
// process start, library loading and platform set-up.
//
//   tracelet-startup-probe window|empty

#include "app/Program.h"
#include "app/TForm1.h"
#include "common/RecordingDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Ends the event loop once the watched window has painted for the first time.
class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After this paint has reached the screen, not inside it.
            QTimer::singleShot(0, qApp, [] {
                std::puts("painted");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const bool empty = argc == 2 && std::strcmp(argv[1], "empty") == 0;
    if (argc != 2 || (!empty && std::strcmp(argv[1], "window") != 0)) {
        std::fputs("usage: tracelet-startup-probe window|empty\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    FirstPaint firstPaint;
    QTemporaryDir settingsFolder;
    tracelet::RecordingDialogs dialogs;
    std::unique_ptr<tracelet::Program> program;
    std::unique_ptr<QMainWindow> emptyWindow;
    QMainWindow* window = nullptr;
    if (empty) {
        emptyWindow = std::make_unique<QMainWindow>();
        emptyWindow->resize(tracelet::TForm1::kMinimumWidth, tracelet::TForm1::kMinimumHeight);
        window = emptyWindow.get();
    } else {
        program = std::make_unique<tracelet::Program>(
            settingsFolder.path(), dialogs,
            settingsFolder.filePath(QStringLiteral("tracelet.ini")));
        window = &program->form1;
    }
    window->installEventFilter(&firstPaint);
    window->show();
    return application.exec();
}
