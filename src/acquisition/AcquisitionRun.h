#pragma once

#include "ChannelConfig.h"
#include "ChannelTraces.h"
#include "FailedTestMarks.h"
#include "FrameDecoder.h"
#include "LinkProtocol.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tracelet {

class SerialPort;
class TargetLink;
class UserDialogs;

// The acquisition run: RUN sends the address frame and starts a 20 ms poll tick that drains the
// port, decodes frames and appends one point per frame to the four traces; STOP ends it and keeps
// the data. Runs on the GUI thread; the window and the command-line tool both drive this class.
class AcquisitionRun : public QObject {
    Q_OBJECT
  public:
    static constexpr std::uint32_t kDefaultScreenWidth = 50000;
    static constexpr int kTickMilliseconds = 20;

    AcquisitionRun(ChannelTraces& traces, ChannelConfigs& configs, SerialPort& port,
                   const LinkMode& linkMode, UserDialogs& dialogs, QObject* parent = nullptr);

    std::uint32_t SampleCounter() const { return sampleCounter_; }
    void SetSampleCounter(std::uint32_t value) { sampleCounter_ = value; }
    std::uint32_t ScreenWidth() const { return screenWidth_; }
    void SetScreenWidth(std::uint32_t width) { screenWidth_ = width; }
    bool IsRunning() const { return timer_.isActive(); }

    // Empties the decoder and the sample counter, then emits AcquisitionReset (the plot empties
    // its view history there).
    void ResetAcquisition();

    // Hides, clears and pre-fills the traces with one screen of zero points, then shows the
    // channels whose box is ticked.
    void PrepareTraces(const std::array<bool, kChannelCount>& ticked);

    // RUN. `leaveAddressEdits` runs the four address edit handlers after the port opened and
    // returns false when a conversion failed (the run then ends with the port open). Returns true
    // when the run started; false also when the device went away while the address frame went
    // out ("Read COM%d Err!" is shown).
    bool Start(const std::array<bool, kChannelCount>& ticked,
               const std::function<bool()>& leaveAddressEdits);

    // STOP: the tick stops and the port closes; decoder, counter and traces stay.
    void Stop();

    // The link extension for the next RUNs: with a link, RUN greets the target with HELLO after
    // the address frame, replies and bursts go to the link, and STOP aborts a recording first.
    // Without one (the default) the run sends and decodes only the plain link.
    void SetTargetLink(TargetLink* link) { link_ = link; }

    bool UsesTargetLink() const { return link_ != nullptr; }

    // A burst from the target's recorder is about to replace the traces: from now until
    // ShowLive() or the next RUN, live frames are decoded but not appended. Bursts are numbered
    // from 1 in each run; 0 while the traces hold live frames.
    void BeginBurst();
    void ShowLive() { liveHeld_ = false; }
    std::uint32_t BurstNumber() const { return liveHeld_ ? burstNumber_ : 0; }

    // One poll tick; public so tests and tools can drive it without waiting for the timer.
    void PollTick();

    // Bytes read and frames appended since the last RUN, and candidates that failed their test.
    std::uint64_t BytesReceived() const { return bytesReceived_; }
    std::uint64_t FramesDecoded() const { return framesDecoded_; }
    std::uint64_t FailedTests() const { return decoder_.FailedTests() - failedBeforeRun_; }
    // Nothing until the run's first two frames with no failed test between them were decoded.
    const std::optional<StreamJoin>& Join() const { return join_; }
    // Where tests failed among the points of live frames, once the stream was joined.
    const FailedTestMarks& FailedTestsAt() const { return failedTestsAt_; }

    // Ends the run as STOP does once this many frames have been appended (0: no limit). Frames
    // decoded past the limit in the same tick are not appended.
    void SetFrameLimit(std::uint64_t frames) { frameLimit_ = frames; }

  signals:
    void AcquisitionReset();
    void RunningChanged(bool running);
    void PointsAppended(int count);
    void BurstBegins(std::uint32_t number);

  private:
    void SendAddressFrame(const std::array<bool, kChannelCount>& ticked);
    void HandleDeviceLost(const QString& displayName);
    void NoteFrameWhileJoining(std::uint64_t bytesUpToIt);
    void HandOnReply();
    // Marks a failed test since the last look before the live point `sequence`.
    void MarkFailedTests(std::uint64_t sequence);

    ChannelTraces& traces_;
    ChannelConfigs& configs_;
    SerialPort& port_;
    const LinkMode& linkMode_;
    UserDialogs& dialogs_;
    FrameDecoder decoder_;
    TargetLink* link_ = nullptr;
    QTimer timer_;
    std::uint32_t sampleCounter_ = 0;
    std::uint32_t screenWidth_ = kDefaultScreenWidth;
    std::uint64_t bytesReceived_ = 0;
    std::uint64_t framesDecoded_ = 0;
    std::uint64_t frameLimit_ = 0;
    bool liveHeld_ = false;
    std::uint32_t burstNumber_ = 0;
    std::uint64_t failedBeforeRun_ = 0;
    std::optional<StreamJoin> join_;
    std::optional<StreamJoin> joinCandidate_;
    FailedTestMarks failedTestsAt_;
    std::uint64_t failedTestsSeen_ = 0;
};

}  // namespace tracelet
