#pragma once

#include <QObject>

class QSocketNotifier;

namespace tracelet {

// SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl+C in the starting shell) ask the window to
// end as File > Exit does. The handler only writes to a pipe; a notifier on it brings the
// request to the event loop as Requested. A second signal while the program ends kills it at
// once, as the signal would have done. A signal ignored at start (nohup) stays ignored. One
// instance at a time.
class ShutdownSignals : public QObject {
    Q_OBJECT
  public:
    ShutdownSignals();
    ~ShutdownSignals() override;
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

  signals:
    void Requested();

  private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
};

// A write to a pipe or socket whose reader left then fails with EPIPE, reported as any failed
// write, instead of killing the program with SIGPIPE.
void IgnoreBrokenPipes();

}  // namespace tracelet
