#pragma once

#include "PythonErrors.h"
#include "SampleArrays.h"

#include "CaptureSummary.h"

#include "acquisition/AcquisitionRun.h"
#include "serial/SerialPort.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace tracelet::python {

// When a capture ends by itself; whichever comes first. Zero: no such rule.
struct StopRules {
    std::uint64_t Frames = 0;
    double Seconds = 0;
    double IdleSeconds = 0;
};

// One acquisition run for capture and stream, as tracelet-cli capture runs it: RUN, the poll
// tick and STOP, ended by the frame count, the time, a silent line, a lost device or Ctrl+C.
// Every point is kept in columns as it arrives.
class CaptureSession {
  public:
    CaptureSession(const PortSettings& port, LinkMode mode, const ChannelConfigs& channels,
                   const StopRules& rules);
    ~CaptureSession();

    // Opens the port and sends the address frame; raises PortError.
    void Start();
    // Lets the run go on, without the GIL, until `points` points are held or it ended. Ctrl+C
    // stops the run (the port closes) and raises KeyboardInterrupt.
    void RunUntil(std::size_t points);
    bool Ended() const { return !run_.IsRunning(); }
    // Once ended: raises LinkTimeout after a silent line and PortError after a lost device.
    void RaiseOnFailure() const;

    PointColumns& Points() { return points_; }
    // The CLI's line: counts and how the run ended.
    QString Summary() const;
    std::uint64_t FailedTests() const { return run_.FailedTests(); }
    double FramesPerSecond() const;
    // Seconds per frame as the host clock measured them; nothing before two frames.
    std::optional<double> MeasuredPeriod() const;

  private:
    void EndWith(cli::CaptureEnd why);
    cli::CaptureSummary SummaryNow() const;

    PythonDialogs dialogs_;
    PortSettings portSettings_;
    LinkMode mode_;
    ChannelConfigs configs_;
    StopRules rules_;
    ChannelTraces traces_;
    SerialPort port_{portSettings_, dialogs_};
    AcquisitionRun run_{traces_, configs_, port_, mode_, dialogs_};
    PointColumns points_;
    QEventLoop loop_;
    std::size_t wanted_ = 0;
    QElapsedTimer clock_;
    QTimer deadline_;
    QTimer idleCheck_;
    QElapsedTimer sinceLastByte_;
    std::uint64_t bytesSeen_ = 0;
    std::optional<cli::CaptureEnd> end_;
};

}  // namespace tracelet::python
