/*
 * Runs one acquisition inside a private Qt event loop and records why it ended. The constructor
 * connects the traces to the point columns. It also connects four signals to the loop: the run
 * stopping, points arriving, the deadline timer and the idle check, and the last two end the run
 * through EndWith. Start must come first, because it starts the run and arms the timers. RunUntil
 * then spins the loop with the GIL released until enough points are held or the run stops, and it
 * fills in the end reason that Summary and RaiseOnFailure read afterwards.
 */
#include "CaptureSession.h"

#include "PythonWait.h"

#include <csignal>

namespace tracelet::python {

namespace {

// How often a silent line is checked against the idle timeout.
constexpr int kIdleCheckMilliseconds = 50;
// The traces only pass the points on to the columns: a small ring will do.
constexpr std::int32_t kRingPoints = 1 << 16;

// Truncates toward zero instead of rounding, so 0.0505 s becomes 50 ms.
int ToMilliseconds(double seconds) {
    return static_cast<int>(seconds * 1000.0);
}

}  // namespace

CaptureSession::CaptureSession(const PortSettings& port, LinkMode mode,
                               const ChannelConfigs& channels, const StopRules& rules)
    : portSettings_(port), mode_(mode), configs_(channels), rules_(rules) {
    traces_.SetRingBufferSize(kRingPoints);
    traces_.AddPointListener(&points_);
    run_.SetScreenWidth(0);
    run_.SetFrameLimit(rules.Frames);
    // The reservation follows the frame limit, so a capture with no frame rule (0) reserves
    // nothing ahead.
    points_.Reserve(rules.Frames);
    // The loop quits on any stop, whether EndWith caused it or the run stopped by itself, and this
    // is what lets RunUntil return.
    QObject::connect(&run_, &AcquisitionRun::RunningChanged, &loop_, [this](bool running) {
        if (!running) {
            loop_.quit();
        }
    });
    // Points arrive in batches and the loop quits only once the count reaches wanted_. With a
    // block of 100, the loop ends after the batch that brings the count to 100 or more.
    QObject::connect(&run_, &AcquisitionRun::PointsAppended, &loop_, [this] {
        if (points_.Size() >= wanted_) {
            loop_.quit();
        }
    });
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline_, &QTimer::timeout, &loop_,
                     [this] { EndWith(cli::CaptureEnd::TimeReached); });
    // Each tick compares the run's byte count with the last one seen. Any new byte restarts the
    // silence clock, and only a silence of IdleSeconds ends the run as NoData. For example, with
    // IdleSeconds 0.5 the run ends after 500 ms without a byte, noticed within one 50 ms tick.
    QObject::connect(&idleCheck_, &QTimer::timeout, &loop_, [this] {
        if (run_.BytesReceived() != bytesSeen_) {
            bytesSeen_ = run_.BytesReceived();
            sinceLastByte_.restart();
        } else if (sinceLastByte_.elapsed() >= ToMilliseconds(rules_.IdleSeconds)) {
            EndWith(cli::CaptureEnd::NoData);
        }
    });
}

CaptureSession::~CaptureSession() {
    if (run_.IsRunning()) {
        run_.Stop();
    }
    // points_ is declared after traces_, so it is destroyed first. Unregistering it here means
    // traces_ no longer refers to it while the member destructors run.
    traces_.RemovePointListener(&points_);
}

void CaptureSession::Start() {
    std::array<bool, kChannelCount> ticked{};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        ticked[c] = configs_[c].Enabled != 0;
    }
    if (!run_.Start(ticked, [] { return true; })) {
        dialogs_.Raise(ModuleErrors().PortError, QStringLiteral("The port did not open"));
    }
    // clock_ times the whole run for the summary and the frame rate. A Seconds or IdleSeconds of
    // zero leaves that timer off.
    clock_.start();
    if (rules_.Seconds > 0) {
        deadline_.start(ToMilliseconds(rules_.Seconds));
    }
    if (rules_.IdleSeconds > 0) {
        sinceLastByte_.start();
        idleCheck_.start(kIdleCheckMilliseconds);
    }
}

void CaptureSession::RunUntil(std::size_t points) {
    wanted_ = points;
    // Returns at once when the run has already stopped or enough points are buffered, so a
    // stream's repeated calls only enter the loop when there is something to wait for.
    if (Ended() || points_.Size() >= wanted_) {
        return;
    }
    // While the GIL is released, an interrupt ends the run as Interrupted. That stops the run, and
    // the stop quits the loop.
    WaitReleased([this] { loop_.exec(); }, [this] { EndWith(cli::CaptureEnd::Interrupted); });
    // An empty end_ here means neither a timer nor an interrupt ended the run.
    if (!end_ && Ended()) {
        // The run stopped by itself: at the frame limit, or because the device went away.
        end_ = rules_.Frames > 0 && run_.FramesDecoded() >= rules_.Frames
                   ? cli::CaptureEnd::FrameCountReached
                   : cli::CaptureEnd::DeviceLost;
    }
}

// The first reason wins, so a later timer or idle tick cannot overwrite it. Both timers are
// stopped so that neither fires after the end.
void CaptureSession::EndWith(cli::CaptureEnd why) {
    if (!end_) {
        end_ = why;
    }
    deadline_.stop();
    idleCheck_.stop();
    if (run_.IsRunning()) {
        run_.Stop();
    }
}

cli::CaptureSummary CaptureSession::SummaryNow() const {
    cli::CaptureSummary summary;
    summary.Counts = {run_.FramesDecoded(), run_.FailedTests(), run_.BytesReceived(),
                      static_cast<double>(clock_.elapsed()) / 1000.0};
    // A session with no recorded end reason reports FrameCountReached.
    summary.End = end_.value_or(cli::CaptureEnd::FrameCountReached);
    summary.IdleSeconds = rules_.IdleSeconds;
    summary.SignalNumber = SIGINT;
    return summary;
}

QString CaptureSession::Summary() const {
    return cli::SummaryText(SummaryNow());
}

// Only NoData and DeviceLost raise here. A run ended by frames, time or interrupt returns quietly.
void CaptureSession::RaiseOnFailure() const {
    if (end_ == cli::CaptureEnd::NoData) {
        Raise(ModuleErrors().LinkTimeout, Summary());
    }
    if (end_ == cli::CaptureEnd::DeviceLost) {
        dialogs_.Raise(ModuleErrors().PortError, Summary());
    }
}

double CaptureSession::FramesPerSecond() const {
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
    // Measured from Start by the host clock: 500 frames in 2.0 s gives 250. An elapsed time of
    // zero gives 0 instead of dividing by it.
    return seconds > 0 ? static_cast<double>(run_.FramesDecoded()) / seconds : 0.0;
}

std::optional<double> CaptureSession::MeasuredPeriod() const {
    const double rate = FramesPerSecond();
    // Needs at least two frames. At 250 frames per second the period is 0.004 s.
    if (run_.FramesDecoded() < 2 || rate <= 0) {
        return std::nullopt;
    }
    return 1.0 / rate;
}

}  // namespace tracelet::python
