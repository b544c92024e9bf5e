#include "SimulatedTarget.h"

#include "DemoMemory.h"
#include "FirmwareHost.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace tracelet::target {

namespace {

// Like a PC's serial receive queue: when it is full the line stands still.
constexpr std::size_t kTransmitQueueCapacity = 8192;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// Far beyond any real run; keeps every time and its conversions inside 64 bits.
constexpr std::int64_t kLatest = kNever / 4;
// Periods that always run in full before the time a closed line is caught up to: more than the
// firmware's reception restart (500 idle periods) needs to see the time pass.
constexpr std::int64_t kExactPeriods = 1000;

void Validate(const LineSettings& line, std::int64_t samplePeriodMicros) {
    if (line.BaudRate <= 0 || line.DataBits < 5 || line.DataBits > 8 || line.Parity < 0 ||
        line.Parity > 4 || line.StopBits < 0 || line.StopBits > 2 || samplePeriodMicros <= 0) {
        throw std::invalid_argument(
            "simulated target: unsupported line settings (baud " + std::to_string(line.BaudRate) +
            ", data bits " + std::to_string(line.DataBits) + ", parity " +
            std::to_string(line.Parity) + ", stop bits " + std::to_string(line.StopBits) +
            ", sample period " + std::to_string(samplePeriodMicros) + " us)");
    }
}

// Start bit, data bits, parity bit and stop bits (codes 0, 1, 2 = 1, 1.5, 2), in half bits.
std::int64_t HalfBitsPerByte(const LineSettings& line) {
    const std::int64_t stopHalfBits = 2 + line.StopBits;
    return 2 * (1 + line.DataBits + (line.Parity != 0 ? 1 : 0)) + stopHalfBits;
}

// A time counted in units of `from` per microsecond, counted in units of `to` (rounded down,
// at most kLatest). Both unit counts are below 2^32.
std::int64_t Rescale(std::int64_t time, std::int64_t from, std::int64_t to) {
    const std::int64_t micros = time / from;
    if (micros > kLatest / to) {
        return kLatest;
    }
    const auto fraction = static_cast<std::uint64_t>(time % from) * static_cast<std::uint64_t>(to) /
                          static_cast<std::uint64_t>(from);
    return micros * to + static_cast<std::int64_t>(fraction);
}

}  // namespace

// Time runs in units of 1 / (2 x baud) microseconds, so that a microsecond (2 x baud units) and
// a half bit (1,000,000 units) are both whole numbers and no rounding builds up over a long run.
// New line settings convert every time to the new units.
//
// The UART is modelled as most microcontrollers have it: a transmit register in front of a
// shift register. The transmit interrupt fires while the transmit register is empty and
// enabled; the shift register takes the next byte as soon as it is free and the transmitted
// queue has room for it.
struct SimulatedTarget::State final : FirmwareBoard {
    State(LineSettings line, std::int64_t samplePeriodMicros) : periodMicros(samplePeriodMicros) {
        SetLine(line);
    }

    void Send(std::uint8_t byte) override {
        transmitRegister = byte;
        if (inMonitor) {
            ++framesSent;  // the monitor routine sends only the first byte of a frame
        }
        monitorTouchedBoard = true;
    }
    void SetTransmitInterrupt(bool enabled) override {
        transmitInterrupt = enabled;
        monitorTouchedBoard = true;
    }
    std::uint32_t Read(std::uint32_t address, std::uint8_t size) override {
        monitorTouchedBoard = true;
        return memory.Read(address, size, periodsRun);
    }
    void Write(std::uint32_t address, std::uint8_t size, std::uint32_t value) override {
        memory.Write(address, size, value);
    }
    // The waveforms are computed, not stored: only the control loop's variables take a write.
    bool MayWrite(std::uint32_t address) override { return DemoMemory::IsWritable(address); }
    std::uint32_t PeriodNanos() override {
        return periodMicros <= std::numeric_limits<std::uint32_t>::max() / 1000
                   ? static_cast<std::uint32_t>(periodMicros * 1000)
                   : 0;  // beyond the reply's field: not known
    }

    void SetLine(LineSettings line);
    void Advance(std::int64_t target);
    void SkipClosedStretch(std::int64_t target);
    void RunMonitor(std::int64_t target);
    void SkipPeriodsTo(std::int64_t periods);
    void FinishByte();
    void ArriveFromHost();
    void ServiceUart();
    void DropHostQueues();
    std::int64_t NextArrival() const { return fromHost.empty() ? kNever : arrival; }

    const std::int64_t periodMicros;
    std::int64_t unitsPerMicro = 0;
    std::int64_t periodUnits = 0;
    std::int64_t byteUnits = 0;
    std::int64_t now = 0;
    std::int64_t periodsRun = 0;  // monitor periods so far = index of the next sample

    FirmwareInstance firmware;
    DemoMemory memory;

    std::optional<std::uint8_t> transmitRegister;
    bool shifting = false;
    bool shiftReachesHost = false;  // the line was open when the byte started and still is
    std::uint8_t shiftByte = 0;
    std::int64_t shiftEnd = 0;
    bool transmitInterrupt = false;

    bool inMonitor = false;
    bool monitorTouchedBoard = false;
    std::uint64_t framesSent = 0;

    bool lineOpen = true;
    std::deque<std::uint8_t> fromHost;  // crossing towards the target, oldest first
    std::int64_t arrival = 0;           // when the oldest of them arrives

    std::array<std::uint8_t, kTransmitQueueCapacity> queue{};
    std::size_t queueHead = 0;
    std::size_t queueCount = 0;
};

void SimulatedTarget::State::SetLine(LineSettings line) {
    const std::int64_t units = 2 * static_cast<std::int64_t>(line.BaudRate);
    if (unitsPerMicro != 0) {
        now = Rescale(now, unitsPerMicro, units);
        shiftEnd = Rescale(shiftEnd, unitsPerMicro, units);
        arrival = Rescale(arrival, unitsPerMicro, units);
    }
    unitsPerMicro = units;
    periodUnits = periodMicros * unitsPerMicro;
    byteUnits = HalfBitsPerByte(line) * 1'000'000;
}

void SimulatedTarget::State::Advance(std::int64_t target) {
    for (;;) {
        SkipClosedStretch(target);
        const std::int64_t nextMonitor = (periodsRun + 1) * periodUnits;
        const std::int64_t nextByteEnd = shifting ? shiftEnd : kNever;
        const std::int64_t nextArrival = NextArrival();
        const std::int64_t next = std::min({nextMonitor, nextByteEnd, nextArrival});
        if (next > target) {
            break;
        }
        now = next;
        // On a tie the byte leaves first, so a frame that ends on a period boundary frees the
        // firmware for that period's sample; a byte from the host is taken before the sample.
        if (next == nextByteEnd) {
            FinishByte();
        } else if (next == nextArrival) {
            ArriveFromHost();
        } else {
            RunMonitor(target);
        }
    }
    now = std::max(now, target);
}

void SimulatedTarget::State::SkipClosedStretch(std::int64_t target) {
    // With the host's end closed nobody sees the frames, and a stretch of hours would cost as much
    // to run as it lasted. Between two frames, whole periods are skipped up to the last
    // kExactPeriods before `target`.
    if (lineOpen || shifting || transmitRegister || transmitInterrupt) {
        return;
    }
    const std::int64_t skipTo = target / periodUnits - kExactPeriods;
    if (skipTo > periodsRun) {
        SkipPeriodsTo(skipTo);
        now = std::max(now, periodsRun * periodUnits);
    }
}

// Periods whose monitor call would do nothing; the board's control loop still runs in each.
void SimulatedTarget::State::SkipPeriodsTo(std::int64_t periods) {
    if (periods > periodsRun) {
        memory.StepLoop(periods - periodsRun);
        periodsRun = periods;
    }
}

void SimulatedTarget::State::RunMonitor(std::int64_t target) {
    inMonitor = true;
    monitorTouchedBoard = false;
    const bool changed = firmware.Monitor(*this);
    inMonitor = false;
    ++periodsRun;
    memory.StepLoop(1);  // the board's control loop runs right after the monitor routine
    if (!changed && !monitorTouchedBoard) {
        // The routine did nothing (a frame is held back and reception is already restarted), so
        // every period until a byte leaves the line, a byte arrives or the caller steps in does
        // nothing either: skip them. This keeps a long gap with a full queue cheap.
        std::int64_t quietUntil = std::min(target, NextArrival() - 1);
        if (shifting) {
            quietUntil = std::min(quietUntil, shiftEnd - 1);
        }
        SkipPeriodsTo(quietUntil / periodUnits);
    }
    ServiceUart();
}

void SimulatedTarget::State::FinishByte() {
    if (shiftReachesHost && lineOpen) {
        queue[(queueHead + queueCount) % kTransmitQueueCapacity] = shiftByte;
        ++queueCount;
    }
    shifting = false;
    ServiceUart();
}

void SimulatedTarget::State::ArriveFromHost() {
    const std::uint8_t byte = fromHost.front();
    fromHost.pop_front();
    arrival += byteUnits;
    firmware.Receive(byte, *this);
}

void SimulatedTarget::State::ServiceUart() {
    for (;;) {
        // The byte in flight counts against the queue, so a finished byte always finds room.
        if (!shifting && transmitRegister && queueCount < kTransmitQueueCapacity) {
            shiftByte = *transmitRegister;
            transmitRegister.reset();
            shifting = true;
            shiftReachesHost = lineOpen;
            shiftEnd = now + byteUnits;
        }
        if (transmitRegister || !transmitInterrupt) {
            return;
        }
        firmware.Transmit(*this);
        if (!transmitRegister && transmitInterrupt) {
            return;  // an interrupt that neither sends nor disables itself would fire forever
        }
    }
}

void SimulatedTarget::State::DropHostQueues() {
    fromHost.clear();
    queueHead = 0;
    queueCount = 0;
    ServiceUart();  // a line held back by a full queue goes on now
}

SimulatedTarget::SimulatedTarget(LineSettings line, std::int64_t samplePeriodMicros) {
    Validate(line, samplePeriodMicros);
    state_ = std::make_unique<State>(line, samplePeriodMicros);
}

SimulatedTarget::~SimulatedTarget() = default;

void SimulatedTarget::AdvanceTo(std::int64_t nowMicros) {
    const std::int64_t limit = kLatest / state_->unitsPerMicro;
    const std::int64_t target =
        std::clamp<std::int64_t>(nowMicros, 0, limit) * state_->unitsPerMicro;
    if (target > state_->now) {
        state_->Advance(target);
    }
}

void SimulatedTarget::Receive(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
        state_->firmware.Receive(byte, *state_);
    }
}

std::int64_t SimulatedTarget::SendFromHost(std::span<const std::uint8_t> bytes) {
    State& s = *state_;
    if (s.lineOpen && !bytes.empty()) {
        if (s.fromHost.empty()) {
            s.arrival = s.now + s.byteUnits;
        }
        s.fromHost.insert(s.fromHost.end(), bytes.begin(), bytes.end());
    }
    const std::int64_t last =
        s.fromHost.empty()
            ? s.now
            : s.arrival + static_cast<std::int64_t>(s.fromHost.size() - 1) * s.byteUnits;
    return (last + s.unitsPerMicro - 1) / s.unitsPerMicro;
}

void SimulatedTarget::CloseLine() {
    state_->lineOpen = false;
    state_->DropHostQueues();
}

void SimulatedTarget::OpenLine(LineSettings line) {
    Validate(line, state_->periodMicros);
    CloseLine();
    state_->SetLine(line);
    state_->lineOpen = true;
}

void SimulatedTarget::Purge() {
    state_->DropHostQueues();
}

std::size_t SimulatedTarget::TakeTransmitted(std::span<std::uint8_t> out) {
    State& s = *state_;
    const std::size_t count = std::min(out.size(), s.queueCount);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = s.queue[(s.queueHead + i) % kTransmitQueueCapacity];
    }
    s.queueHead = (s.queueHead + count) % kTransmitQueueCapacity;
    s.queueCount -= count;
    if (count > 0) {
        s.ServiceUart();  // a line held back by a full queue goes on now
    }
    return count;
}

std::size_t SimulatedTarget::PendingTransmitted() const {
    return state_->queueCount;
}

std::uint64_t SimulatedTarget::FramesSent() const {
    return state_->framesSent;
}

}  // namespace tracelet::target
