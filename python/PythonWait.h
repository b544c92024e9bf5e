#pragma once

#include <pybind11/pybind11.h>

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QEventLoop;

namespace tracelet::python {

// The libraries are Qt event driven: a QCoreApplication must exist. Made once when the caller
// has none (a script); an application of the caller's own is used as it is.
void EnsureApplication();

// Lets Python's signal handlers run while a Qt event loop waits without the GIL: a few times a
// second the GIL is taken back and the pending signals handled; when one raised (Ctrl+C:
// KeyboardInterrupt) `interrupted` ends the wait, and Rethrow raises it once the loop returned.
class SignalWatch {
  public:
    explicit SignalWatch(std::function<void()> interrupted);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool Interrupted() const { return error_.has_value(); }
    // With the GIL held: raises what the signal handler raised, if anything.
    void Rethrow();

  private:
    QTimer timer_;
    std::function<void()> interrupted_;
    std::optional<pybind11::error_already_set> error_;
};

// Runs `run` (which runs an event loop) without the GIL, under a SignalWatch that calls
// `interrupted`; raises KeyboardInterrupt and the like afterwards.
void WaitReleased(const std::function<void()>& run, const std::function<void()>& interrupted);

}  // namespace tracelet::python
