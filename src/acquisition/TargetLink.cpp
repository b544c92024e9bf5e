/*
 * Implements the PC side of the link extension. Each request is sent paced over the port and arms
 * its own single-shot timer. Replies and samples decoded by the run come in through HandleReply
 * and TakeSample, which stop the timers and emit the result signals. HELLO needs two replies, INFO
 * and then PERIOD, and pendingInfo_ holds the first until the second arrives. A recording moves
 * from Idle through Requested, Armed or Triggered, and Receiving back to Idle. While it is
 * Receiving, samples fill burst_ until END, a timeout or one sample too many closes it through
 * FinishBurst. linkMode_ is a reference, so every frame uses the mode current when it is sent.
 */
#include "TargetLink.h"

#include "PacedWrite.h"

#include "serial/SerialPort.h"

namespace tracelet {

const QString TargetLink::kNoExtensionText =
    QStringLiteral("The target did not answer: its firmware has no extension");

namespace {

// Keeps the low `size` bytes: size 2 turns 0x12345678 into 0x5678. A size of 4 or more keeps the
// whole value, which also avoids a 32-bit shift.
std::uint32_t LowBytes(std::uint32_t value, std::uint8_t size) {
    return size >= 4 ? value : value & ((1u << (8 * size)) - 1u);
}

QString Hex(std::uint32_t value) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

}  // namespace

// The status is checked first; only when it is 0 is the read-back compared with the value, and
// then only over the written width.
QString WriteResult::Problem() const {
    switch (Status) {
        case 0:
            break;
        case 1:
            return QStringLiteral("The target refused to write at %1").arg(Hex(Address));
        case 2:
            return QStringLiteral("The target refused to write %1 bytes at once").arg(Size);
        default:
            return QStringLiteral("The target answered the write with status %1").arg(Status);
    }
    if (LowBytes(ReadBack, Size) != LowBytes(Value, Size)) {
        return QStringLiteral("The value read back at %1 (%2) differs from the value written (%3)")
            .arg(Hex(Address), Hex(LowBytes(ReadBack, Size)), Hex(LowBytes(Value, Size)));
    }
    return {};
}

void AppendBurst(const Burst& burst, ChannelTraces& traces) {
    for (std::size_t i = 0; i < burst.Samples.size(); ++i) {
        // X is the sample's index, with the divider not applied.
        traces.AddPoint(static_cast<double>(i), burst.Samples[i]);
    }
}

TargetLink::TargetLink(SerialPort& port, const LinkMode& linkMode, QObject* parent)
    : QObject(parent), port_(port), linkMode_(linkMode) {
    // The timers are single-shot, so every retry or new frame restarts them explicitly through
    // Arm.
    for (QTimer* timer : {&helloTimer_, &writeTimer_, &recordTimer_}) {
        timer->setSingleShot(true);
    }
    connect(&helloTimer_, &QTimer::timeout, this, [this] {
        // An INFO whose PERIOD did not arrive in time is dropped, so the next attempt starts
        // clean.
        pendingInfo_.reset();
        // A reply can be lost while the decoder joins the stream (a false frame across it);
        // asking again costs nothing, since HELLO changes nothing on the target.
        if (++helloAttempts_ < kHelloAttempts) {
            Send(HelloCommand(linkMode_));
            Arm(helloTimer_);
            return;
        }
        // The counter is incremented before the test, so timeouts 1 and 2 resend and the third
        // ends the wait, after three HELLOs in all.
        emit Failed(kNoExtensionText);
    });
    connect(&writeTimer_, &QTimer::timeout, this, [this] {
        // Clearing the pending write lets Write accept a new request.
        write_.reset();
        emit Failed(QStringLiteral("The target did not answer the write"));
    });
    connect(&recordTimer_, &QTimer::timeout, this, [this] {
        if (state_ == RecordState::Receiving) {
            // Frames stopped coming: what arrived is reported, and not as whole.
            FinishBurst(false, failedAtData_);
            return;
        }
        // ARMED and TRIGGERED stop this timer, so outside Receiving it can only fire while the
        // link still waits in Requested.
        SetState(RecordState::Idle);
        emit Failed(QStringLiteral("The target did not answer the recording request"));
    });
}

void TargetLink::Send(const CommandFrame& frame) {
    SendFramePaced(port_, frame.View());
}

void TargetLink::Arm(QTimer& timer) {
    // Starting a running timer restarts it, so the wait counts from the latest frame.
    timer.start(replyTimeoutMs_);
}

void TargetLink::SetState(RecordState state) {
    // No signal is emitted when the state is unchanged.
    if (state_ == state) {
        return;
    }
    state_ = state;
    if (state == RecordState::Idle) {
        // Every return to Idle cancels the record timeout, so it never fires while Idle.
        recordTimer_.stop();
    }
    emit RecordStateChanged(state);
}

void TargetLink::Hello() {
    info_.reset();
    pendingInfo_.reset();
    helloAttempts_ = 0;
    Send(HelloCommand(linkMode_));
    Arm(helloTimer_);
}

bool TargetLink::Write(std::uint32_t address, std::uint8_t size, std::uint32_t value) {
    if (write_) {
        return false;
    }
    // Status and ReadBack stay 0 until WRITTEN fills them in.
    write_ = WriteResult{address, size, value, 0, 0};
    Send(WriteCommand(address, size, value, linkMode_));
    Arm(writeTimer_);
    return true;
}

void TargetLink::Record(const RecordRequest& request) {
    // Any earlier partial burst is discarded, and the state is set before sending, so replies are
    // matched against Requested.
    burst_ = Burst{};
    SetState(RecordState::Requested);
    Send(RecordCommand(request, linkMode_));
    Arm(recordTimer_);
}

void TargetLink::Abort() {
    // The state is left as it is, and ABORTED moves it to Idle.
    if (state_ != RecordState::Idle) {
        Send(AbortCommand(linkMode_));
    }
}

void TargetLink::Cancel() {
    // Abort must run before the state becomes Idle, since it only sends while a recording is under
    // way.
    Abort();
    helloTimer_.stop();
    writeTimer_.stop();
    pendingInfo_.reset();
    write_.reset();
    SetState(RecordState::Idle);
}

void TargetLink::HandleReply(const TargetReply& reply, std::uint64_t failedTests) {
    switch (reply.Code()) {
        case ReplyCode::Info:
            // INFO is taken only while a HELLO waits for its answer.
            if (helloTimer_.isActive()) {
                pendingInfo_ = TargetInfo{reply.Byte(2), reply.Byte(3), reply.Word(4), 0};
            }
            break;
        case ReplyCode::Period:
            if (pendingInfo_) {
                helloTimer_.stop();
                pendingInfo_->PeriodNs = reply.Long(2);
                // Moving the pending info out also clears it, so a repeated PERIOD is ignored.
                info_ = std::exchange(pendingInfo_, std::nullopt);
                emit Described(*info_);
            }
            break;
        case ReplyCode::Written:
            if (write_) {
                writeTimer_.stop();
                // The pending write is cleared before WriteFinished is emitted, so Write accepts a
                // new request from then on.
                WriteResult result = *std::exchange(write_, std::nullopt);
                result.Status = reply.Byte(2);
                result.ReadBack = reply.Long(4);
                emit WriteFinished(result);
            }
            break;
        case ReplyCode::Armed:
            if (state_ == RecordState::Requested) {
                // The trigger may take as long as the target's signal needs.
                recordTimer_.stop();
                SetState(RecordState::Armed);
            }
            break;
        case ReplyCode::Triggered:
            // TRIGGERED is accepted without a preceding ARMED.
            if (state_ == RecordState::Requested || state_ == RecordState::Armed) {
                recordTimer_.stop();
                SetState(RecordState::Triggered);
            }
            break;
        case ReplyCode::Data:
            if (state_ != RecordState::Idle) {
                // DATA starts a fresh burst. Its header holds N in bytes 2..3, the trigger index
                // in bytes 4..5 (0xFFFF for none) and the divider in bytes 6..7.
                burst_ = Burst{};
                burst_.Expected = reply.Word(2);
                if (reply.Word(4) != kNoTriggerIndex) {
                    burst_.TriggerIndex = reply.Word(4);
                }
                burst_.Divider = reply.Word(6);
                burst_.Samples.reserve(burst_.Expected);
                // The decoder's failed-test count at DATA is kept, so FinishBurst can tell whether
                // any frame failed during the burst.
                failedAtData_ = failedTests;
                SetState(RecordState::Receiving);
                // From here on, the timer measures the gap between frames.
                Arm(recordTimer_);
                emit BurstProgress(0, burst_.Expected);
            }
            break;
        case ReplyCode::End:
            if (state_ == RecordState::Receiving) {
                FinishBurst(true, failedTests);
            }
            break;
        case ReplyCode::Aborted:
            if (state_ != RecordState::Idle) {
                SetState(RecordState::Idle);
                // Byte 2 gives the reason: 0 is an abort, 1 means the addresses changed, and any
                // other value means the settings were refused.
                switch (reply.Byte(2)) {
                    case 0:
                        emit RecordEnded(QStringLiteral("The recording was aborted"));
                        break;
                    case 1:
                        emit RecordEnded(
                            QStringLiteral("The recording ended: the channels' addresses changed"));
                        break;
                    default:
                        emit RecordEnded(
                            QStringLiteral("The target refused the recording's settings"));
                        break;
                }
            }
            break;
    }
}

bool TargetLink::TakeSample(const SampleValues& samples, std::uint64_t failedTests) {
    if (state_ != RecordState::Receiving) {
        return false;
    }
    // Once Expected samples are in, one more sample means END was missed.
    if (burst_.Samples.size() >= burst_.Expected) {
        // END was lost: the burst is over and this frame is live again.
        FinishBurst(false, failedTests);
        return false;
    }
    burst_.Samples.push_back(samples);
    // Each sample restarts the gap timer.
    Arm(recordTimer_);
    emit BurstProgress(static_cast<int>(burst_.Samples.size()), burst_.Expected);
    return true;
}

void TargetLink::FinishBurst(bool endSeen, std::uint64_t failedTests) {
    // A burst counts as whole with Expected 100, all 100 samples and END, and no change in the
    // failed-test count. A timeout always gives false.
    burst_.Whole =
        endSeen && burst_.Samples.size() == burst_.Expected && failedTests == failedAtData_;
    // The burst is moved out and reset before Idle and the signal, so handlers see the link with
    // no burst held.
    Burst burst = std::move(burst_);
    burst_ = Burst{};
    SetState(RecordState::Idle);
    emit BurstReceived(burst);
}

}  // namespace tracelet
