#include "PythonWait.h"

#include <QCoreApplication>

namespace py = pybind11;

namespace tracelet::python {

namespace {

// Often enough that Ctrl+C answers at once, rarely enough to cost nothing.
constexpr int kSignalCheckMilliseconds = 50;

}  // namespace

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static char name[] = "tracelet";
    static char* argv[] = {name, nullptr};
    // Lives as long as the interpreter: Qt allows one per process.
    new QCoreApplication(argc, argv);
}

SignalWatch::SignalWatch(std::function<void()> interrupted) : interrupted_(std::move(interrupted)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (error_) {
            return;
        }
        const py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) {
            error_.emplace();
            interrupted_();
        }
    });
    timer_.start(kSignalCheckMilliseconds);
}

SignalWatch::~SignalWatch() {
    if (error_) {
        // The error holds Python objects: dropped with the GIL.
        const py::gil_scoped_acquire gil;
        error_.reset();
    }
}

void SignalWatch::Rethrow() {
    if (error_) {
        py::error_already_set error = std::move(*error_);
        error_.reset();
        throw error;
    }
}

void WaitReleased(const std::function<void()>& run, const std::function<void()>& interrupted) {
    SignalWatch watch(interrupted);
    {
        const py::gil_scoped_release release;
        run();
    }
    watch.Rethrow();
}

}  // namespace tracelet::python
