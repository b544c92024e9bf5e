#include "AcquisitionRun.h"

#include "PacedWrite.h"
#include "TargetLink.h"

#include "common/UserDialogs.h"
#include "serial/SerialPort.h"

namespace tracelet {

namespace {

// One tick reads at most 8192 bytes, which hold at most 910 frames of 9 bytes.
constexpr std::size_t kStagingFrames = 4096;

}  // namespace

AcquisitionRun::AcquisitionRun(ChannelTraces& traces, ChannelConfigs& configs, SerialPort& port,
                               const LinkMode& linkMode, UserDialogs& dialogs, QObject* parent)
    : QObject(parent),
      traces_(traces),
      configs_(configs),
      port_(port),
      linkMode_(linkMode),
      dialogs_(dialogs) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &AcquisitionRun::PollTick);
    connect(&port_, &SerialPort::DeviceLost, this, &AcquisitionRun::HandleDeviceLost);
}

void AcquisitionRun::ResetAcquisition() {
    decoder_.ResetDecoder();
    sampleCounter_ = 0;
    emit AcquisitionReset();
}

void AcquisitionRun::PrepareTraces(const std::array<bool, kChannelCount>& ticked) {
    for (auto& trace : traces_) {
        trace.SetVisible(false);
    }
    traces_.Clear();
    // A screen wider than the ring would drop its first points again at once; appending only the
    // points the ring keeps leaves the same X values and end state.
    const auto capacity = static_cast<std::uint32_t>(traces_[0].RingBufferSize());
    const std::uint32_t first = screenWidth_ > capacity ? screenWidth_ - capacity : 0;
    traces_.AddRepeatedPoint(static_cast<double>(first), SampleValues{}, screenWidth_ - first);
    sampleCounter_ = screenWidth_;
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        if (ticked[c]) {
            traces_[c].SetVisible(true);
        }
    }
}

bool AcquisitionRun::Start(const std::array<bool, kChannelCount>& ticked,
                           const std::function<bool()>& leaveAddressEdits) {
    ResetAcquisition();
    PrepareTraces(ticked);
    bytesReceived_ = 0;
    framesDecoded_ = 0;
    failedBeforeRun_ = decoder_.FailedTests();
    failedTestsSeen_ = failedBeforeRun_;
    join_.reset();
    joinCandidate_.reset();
    if (!port_.OpenPort()) {
        return false;
    }
    if (!leaveAddressEdits()) {
        return false;
    }
    SendAddressFrame(ticked);
    port_.PurgePort();
    if (!port_.IsOpen()) {
        // The device went away while the frame went out: a tick would only read a closed port.
        dialogs_.ShowMessage(QStringLiteral("Read %1 Err!").arg(port_.DisplayName()));
        return false;
    }
    liveHeld_ = false;
    burstNumber_ = 0;
    decoder_.SetExtensionInUse(link_ != nullptr);
    if (link_ != nullptr) {
        link_->Hello();
    }
    timer_.start();
    emit RunningChanged(true);
    return true;
}

void AcquisitionRun::SendAddressFrame(const std::array<bool, kChannelCount>& ticked) {
    std::array<std::uint32_t, kChannelCount> addresses{};
    for (std::size_t c = 0; c < kChannelCount; ++c) {
        addresses[c] = configs_[c].Address;
    }
    SendFramePaced(port_, BuildAddressFrame(addresses, ticked, linkMode_).View());
}

void AcquisitionRun::Stop() {
    if (link_ != nullptr && port_.IsOpen()) {
        link_->Cancel();
    }
    timer_.stop();
    port_.ClosePort();
    emit RunningChanged(false);
}

void AcquisitionRun::BeginBurst() {
    liveHeld_ = true;
    emit BurstBegins(++burstNumber_);
}

void AcquisitionRun::PollTick() {
    std::uint8_t block[SerialPort::kReadBound];
    const std::size_t received = port_.ReadPort(block);
    if (received == 0) {
        return;
    }
    SampleValues staging[kStagingFrames];
    std::size_t frames = 0;
    // Frames that arrive while a burst is shown still count for the link's health.
    std::size_t held = 0;
    for (std::size_t i = 0; i < received; ++i) {
        const auto samples = decoder_.DecodeByte(block[i], linkMode_);
        if (!samples) {
            if (link_ != nullptr) {
                HandOnReply();
            }
            continue;
        }
        if (link_ != nullptr && link_->TakeSample(*samples, decoder_.FailedTests())) {
            continue;
        }
        MarkFailedTests(traces_[0].AppendedSinceClear() + frames);
        if (liveHeld_) {
            ++held;
        } else {
            staging[frames++] = *samples;
        }
        if (!join_) {
            // The frame was complete before this byte, its successor's first.
            NoteFrameWhileJoining(bytesReceived_ + i);
        }
    }
    MarkFailedTests(traces_[0].AppendedSinceClear() + frames);
    bytesReceived_ += received;
    const bool limitReached = frameLimit_ > 0 && framesDecoded_ + frames >= frameLimit_;
    if (limitReached) {
        frames = static_cast<std::size_t>(frameLimit_ - framesDecoded_);
    }
    for (std::size_t j = 0; j < frames; ++j) {
        traces_.AddPoint(static_cast<double>(sampleCounter_), staging[j]);
        ++sampleCounter_;
    }
    framesDecoded_ += frames + held;
    if (frames > 0) {
        emit PointsAppended(static_cast<int>(frames));
    }
    if (limitReached) {
        Stop();
    }
}

void AcquisitionRun::HandOnReply() {
    if (const auto reply = decoder_.TakeReply()) {
        link_->HandleReply(*reply, decoder_.FailedTests());
    }
}

void AcquisitionRun::MarkFailedTests(std::uint64_t sequence) {
    const std::uint64_t failed = decoder_.FailedTests();
    // Before the join the failures are the cost of finding the first frame, not a lost one; while
    // a burst is shown the traces hold no live points.
    if (failed != failedTestsSeen_ && join_ && !liveHeld_) {
        failedTestsAt_.Mark(traces_.Clears(), sequence, traces_[0].FirstSequence());
    }
    failedTestsSeen_ = failed;
}

void AcquisitionRun::NoteFrameWhileJoining(std::uint64_t bytesUpToIt) {
    // A 9-byte window passes the 8-bit sum by chance once in 256 tries, so one frame may be a
    // false start; the stream is joined at the first of two frames with no failed test between.
    const std::uint64_t failed = FailedTests();
    if (joinCandidate_ && joinCandidate_->FailedTests == failed) {
        join_ = joinCandidate_;
    } else {
        joinCandidate_ = StreamJoin{bytesUpToIt, failed};
    }
}

void AcquisitionRun::HandleDeviceLost(const QString& displayName) {
    if (!IsRunning()) {
        return;
    }
    // Stop the tick before the message box: its nested event loop would keep the timer firing.
    Stop();
    dialogs_.ShowMessage(QStringLiteral("Read %1 Err!").arg(displayName));
}

}  // namespace tracelet
