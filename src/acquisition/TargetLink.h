#pragma once

#include "ChannelTraces.h"
#include "LinkProtocol.h"
#include "TargetFrames.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

namespace tracelet {

class SerialPort;

// What HELLO told of the target.
struct TargetInfo {
    std::uint8_t Version = 0;
    std::uint8_t Features = 0;
    std::uint16_t Capacity = 0;  // recorder samples
    std::uint32_t PeriodNs = 0;  // of the monitor routine; 0: not known

    bool CanWrite() const { return (Features & 0x01) != 0; }
    bool CanRecord() const { return (Features & 0x02) != 0; }
};

struct WriteResult {
    std::uint32_t Address = 0;
    std::uint8_t Size = 0;
    std::uint32_t Value = 0;  // as asked
    std::uint8_t Status = 0;  // 0 done, 1 address refused, 2 bad size
    std::uint32_t ReadBack = 0;

    // Why the write did not take, for a message; empty when the value read back is the one
    // written.
    QString Problem() const;
};

enum class RecordState { Idle, Requested, Armed, Triggered, Receiving };

struct Burst {
    std::vector<SampleValues> Samples;  // oldest first
    std::uint16_t Expected = 0;         // N of DATA
    std::optional<std::uint16_t> TriggerIndex;
    std::uint16_t Divider = 1;
    // Every one of the N frames arrived, with no failed frame test among them, and END closed it.
    bool Whole = false;
};

// The burst's samples into the traces, one point per sample at X = its index.
void AppendBurst(const Burst& burst, ChannelTraces& traces);

// The PC side of the link extension over a port that an acquisition run reads: sends HELLO,
// WRITE, RECORD and ABORT, and is handed the replies and samples the run decodes. Event driven on
// the GUI thread: every request is answered by a signal, or by Failed with a message when the
// target does not answer in time. One write at a time; a write may go while a recording waits.
class TargetLink : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultReplyTimeoutMs = 2000;
    // HELLO is sent this many times, a reply timeout apart, before the target counts as plain.
    static constexpr int kHelloAttempts = 3;
    static const QString kNoExtensionText;

    TargetLink(SerialPort& port, const LinkMode& linkMode, QObject* parent = nullptr);

    // How long a request waits for its reply, and a burst for its next frame.
    void SetReplyTimeout(int milliseconds) { replyTimeoutMs_ = milliseconds; }

    void Hello();
    // False, sending nothing, while another write waits for its answer.
    bool Write(std::uint32_t address, std::uint8_t size, std::uint32_t value);
    bool WritePending() const { return write_.has_value(); }
    void Record(const RecordRequest& request);
    // Sends ABORT when a recording is under way; ABORTED ends it (RecordEnded).
    void Abort();
    // The run stops: ABORT for a recording under way, and every request is forgotten unanswered.
    void Cancel();

    const std::optional<TargetInfo>& Info() const { return info_; }
    RecordState State() const { return state_; }

    // From the run, in the order decoded; `failedTests` is the decoder's count so far.
    void HandleReply(const TargetReply& reply, std::uint64_t failedTests);
    // True when the sample belongs to the burst being received, not to the live traces.
    bool TakeSample(const SampleValues& samples, std::uint64_t failedTests);

  signals:
    void Described(const tracelet::TargetInfo& info);
    void WriteFinished(const tracelet::WriteResult& result);
    void RecordStateChanged(tracelet::RecordState state);
    void BurstProgress(int received, int expected);
    void BurstReceived(const tracelet::Burst& burst);
    // The target ended the recording (ABORT, new addresses, refused settings).
    void RecordEnded(const QString& message);
    // A request got no answer in time.
    void Failed(const QString& message);

  private:
    void Send(const CommandFrame& frame);
    void SetState(RecordState state);
    void FinishBurst(bool endSeen, std::uint64_t failedTests);
    void Arm(QTimer& timer);

    SerialPort& port_;
    const LinkMode& linkMode_;
    int replyTimeoutMs_ = kDefaultReplyTimeoutMs;

    QTimer helloTimer_;
    int helloAttempts_ = 0;
    std::optional<TargetInfo> pendingInfo_;  // INFO came, PERIOD not yet
    std::optional<TargetInfo> info_;

    QTimer writeTimer_;
    std::optional<WriteResult> write_;

    QTimer recordTimer_;
    RecordState state_ = RecordState::Idle;
    Burst burst_;
    std::uint64_t failedAtData_ = 0;
};

}  // namespace tracelet
