#include "SimulatedTarget.h"

#include "DemoMemory.h"
#include "FirmwareHost.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace tracelet::target {

namespace {

// Like a PC's serial receive queue: when it is full the line stands still.
constexpr std::size_t kTransmitQueueCapacity = 8192;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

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

}  // namespace

// Time runs in units of 1 / (2 x baud) microseconds, so that a microsecond (2 x baud units) and
// a half bit (1,000,000 units) are both whole numbers and no rounding builds up over a long run.
//
// The UART is modelled as most microcontrollers have it: a transmit register in front of a
// shift register. The transmit interrupt fires while the transmit register is empty and
// enabled; the shift register takes the next byte as soon as it is free and the transmitted
// queue has room for it.
struct SimulatedTarget::State final : FirmwareBoard {
    State(LineSettings line, std::int64_t samplePeriodMicros)
        : unitsPerMicro(2 * static_cast<std::int64_t>(line.BaudRate)),
          periodUnits(samplePeriodMicros * unitsPerMicro),
          byteUnits(HalfBitsPerByte(line) * 1'000'000) {}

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
    std::uint16_t Read16(std::uint32_t address) override {
        monitorTouchedBoard = true;
        return memory.Read(address, periodsRun);
    }

    void Advance(std::int64_t target);
    void RunMonitor(std::int64_t target);
    void FinishByte();
    void ServiceUart();

    const std::int64_t unitsPerMicro;
    const std::int64_t periodUnits;
    const std::int64_t byteUnits;
    std::int64_t now = 0;
    std::int64_t periodsRun = 0;  // monitor periods so far = index of the next sample

    FirmwareInstance firmware;
    DemoMemory memory;

    std::optional<std::uint8_t> transmitRegister;
    bool shifting = false;
    std::uint8_t shiftByte = 0;
    std::int64_t shiftEnd = 0;
    bool transmitInterrupt = false;

    bool inMonitor = false;
    bool monitorTouchedBoard = false;
    std::uint64_t framesSent = 0;

    std::array<std::uint8_t, kTransmitQueueCapacity> queue{};
    std::size_t queueHead = 0;
    std::size_t queueCount = 0;
};

void SimulatedTarget::State::Advance(std::int64_t target) {
    for (;;) {
        const std::int64_t nextMonitor = (periodsRun + 1) * periodUnits;
        const std::int64_t nextByteEnd = shifting ? shiftEnd : kNever;
        // On a tie the byte leaves first, so a frame that ends on a period boundary frees the
        // firmware for that period's sample.
        if (nextByteEnd <= nextMonitor) {
            if (nextByteEnd > target) {
                break;
            }
            now = nextByteEnd;
            FinishByte();
        } else {
            if (nextMonitor > target) {
                break;
            }
            now = nextMonitor;
            RunMonitor(target);
        }
    }
    now = std::max(now, target);
}

void SimulatedTarget::State::RunMonitor(std::int64_t target) {
    inMonitor = true;
    monitorTouchedBoard = false;
    const bool changed = firmware.Monitor(*this);
    inMonitor = false;
    ++periodsRun;
    if (!changed && !monitorTouchedBoard) {
        // The routine did nothing (a frame is held back and reception is already restarted), so
        // every period until a byte leaves the line or the caller steps in does nothing either:
        // skip them. This keeps a long gap with a full queue cheap.
        const std::int64_t quietUntil = shifting ? std::min(target, shiftEnd - 1) : target;
        periodsRun = std::max(periodsRun, quietUntil / periodUnits);
    }
    ServiceUart();
}

void SimulatedTarget::State::FinishByte() {
    queue[(queueHead + queueCount) % kTransmitQueueCapacity] = shiftByte;
    ++queueCount;
    shifting = false;
    ServiceUart();
}

void SimulatedTarget::State::ServiceUart() {
    for (;;) {
        // The byte in flight counts against the queue, so a finished byte always finds room.
        if (!shifting && transmitRegister && queueCount < kTransmitQueueCapacity) {
            shiftByte = *transmitRegister;
            transmitRegister.reset();
            shifting = true;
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

SimulatedTarget::SimulatedTarget(LineSettings line, std::int64_t samplePeriodMicros) {
    Validate(line, samplePeriodMicros);
    state_ = std::make_unique<State>(line, samplePeriodMicros);
}

SimulatedTarget::~SimulatedTarget() = default;

void SimulatedTarget::AdvanceTo(std::int64_t nowMicros) {
    // Far beyond any real run; keeps the unit conversion inside 64 bits.
    const std::int64_t limit = kNever / 4 / state_->unitsPerMicro;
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
