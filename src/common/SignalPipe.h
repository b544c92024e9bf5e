#pragma once

#include <QObject>

class QSocketNotifier;

namespace tracelet {

// SIGINT, SIGTERM and SIGHUP (Ctrl+C, `kill`, a logout) ask the program to end in order. The
// handler only writes the signal's number to a pipe; a notifier on it brings the first signal to
// the event loop as Requested. A further signal means "now" (one within 100 ms of the first is the
// same request sent twice, as timeout(1) does): `onRepeat` runs inside the handler
// (async-signal-safe calls only) and must end the process; by default the signal then takes its
// default course. A signal ignored at start (nohup) stays ignored. One instance at a time.
class SignalPipe : public QObject {
    Q_OBJECT
  public:
    using RepeatHandler = void (*)(int signalNumber);

    explicit SignalPipe(RepeatHandler onRepeat = EndAsTheSignalWould);
    ~SignalPipe() override;
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    static void EndAsTheSignalWould(int signalNumber);

  signals:
    void Requested(int signalNumber);

  private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
};

// A write to a pipe or socket whose reader left then fails with EPIPE, reported as any failed
// write, instead of killing the program with SIGPIPE.
void IgnoreBrokenPipes();

}  // namespace tracelet
