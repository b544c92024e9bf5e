#include "FirmwareHost.h"

#include "scope_target.h"

#include <cassert>
#include <cstring>

namespace tracelet::target {

namespace {

// The board whose firmware is running right now: the hooks are plain C functions and reach it
// through here, as firmware reaches its hardware registers. Set only for the length of one
// routine call.
FirmwareBoard* activeBoard = nullptr;

// The copy whose state is in the firmware's variables. The state holds the recorder's RAM, so
// it moves only when another copy runs.
FirmwareInstance* loaded = nullptr;

}  // namespace

FirmwareInstance::FirmwareInstance() : state_(scope_state_size()), before_(scope_state_size()) {
    struct NoBoard final : FirmwareBoard {
        void Send(std::uint8_t) override {}
        void SetTransmitInterrupt(bool) override {}
        std::uint32_t Read(std::uint32_t, std::uint8_t) override { return 0; }
        void Write(std::uint32_t, std::uint8_t, std::uint32_t) override {}
        bool MayWrite(std::uint32_t) override { return false; }
        std::uint32_t PeriodNanos() override { return 0; }
    } noBoard;
    Run(noBoard, [] { scope_init(); });
}

FirmwareInstance::~FirmwareInstance() {
    if (loaded == this) {
        loaded = nullptr;
    }
}

void FirmwareInstance::Receive(std::uint8_t byte, FirmwareBoard& board) {
    Run(board, [byte] { scope_receive(byte); });
}

void FirmwareInstance::Transmit(FirmwareBoard& board) {
    Run(board, [] { scope_transmit(); });
}

bool FirmwareInstance::Monitor(FirmwareBoard& board) {
    Load();
    scope_state_save(before_.data());
    Run(board, [] { scope_monitor(); });
    scope_state_save(state_.data());
    return std::memcmp(state_.data(), before_.data(), state_.size()) != 0;
}

void FirmwareInstance::Load() {
    if (loaded == this) {
        return;
    }
    if (loaded != nullptr) {
        scope_state_save(loaded->state_.data());
    }
    scope_state_restore(state_.data());
    loaded = this;
}

template <typename Routine>
void FirmwareInstance::Run(FirmwareBoard& board, Routine routine) {
    assert(activeBoard == nullptr && "firmware routines do not nest");
    Load();
    activeBoard = &board;
    routine();
    activeBoard = nullptr;
}

}  // namespace tracelet::target

extern "C" {

void scope_board_send(uint8_t byte) {
    tracelet::target::activeBoard->Send(byte);
}

void scope_board_tx_interrupt(int on) {
    tracelet::target::activeBoard->SetTransmitInterrupt(on != 0);
}

uint32_t scope_board_read(uint32_t address, uint8_t size) {
    return tracelet::target::activeBoard->Read(address, size);
}

void scope_board_write(uint32_t address, uint8_t size, uint32_t value) {
    tracelet::target::activeBoard->Write(address, size, value);
}

int scope_board_may_write(uint32_t address) {
    return tracelet::target::activeBoard->MayWrite(address) ? 1 : 0;
}

uint32_t scope_board_period_ns(void) {
    return tracelet::target::activeBoard->PeriodNanos();
}
}
