#include "FirmwareHost.h"

#include "scope_target.h"

#include <cassert>
#include <utility>

namespace tracelet::target {

namespace {

// The board whose firmware is running right now: the hooks are plain C functions and reach it
// through here, as firmware reaches its hardware registers. Set only for the length of one
// routine call.
FirmwareBoard* activeBoard = nullptr;

}  // namespace

FirmwareInstance::FirmwareInstance() : state_(scope_state_size()), scratch_(scope_state_size()) {
    struct NoBoard final : FirmwareBoard {
        void Send(std::uint8_t) override {}
        void SetTransmitInterrupt(bool) override {}
        std::uint16_t Read16(std::uint32_t) override { return 0; }
    } noBoard;
    Run(
        noBoard, [](void*) { scope_init(); }, nullptr);
}

void FirmwareInstance::Receive(std::uint8_t byte, FirmwareBoard& board) {
    Run(
        board, [](void* b) { scope_receive(*static_cast<std::uint8_t*>(b)); }, &byte);
}

void FirmwareInstance::Transmit(FirmwareBoard& board) {
    Run(
        board, [](void*) { scope_transmit(); }, nullptr);
}

bool FirmwareInstance::Monitor(FirmwareBoard& board) {
    return Run(
        board, [](void*) { scope_monitor(); }, nullptr);
}

bool FirmwareInstance::Run(FirmwareBoard& board, void (*routine)(void*), void* argument) {
    assert(activeBoard == nullptr && "firmware routines do not nest");
    activeBoard = &board;
    scope_state_restore(state_.data());
    routine(argument);
    scope_state_save(scratch_.data());
    activeBoard = nullptr;
    const bool changed = scratch_ != state_;
    std::swap(state_, scratch_);
    return changed;
}

}  // namespace tracelet::target

extern "C" {

void scope_board_send(uint8_t byte) {
    tracelet::target::activeBoard->Send(byte);
}

void scope_board_tx_interrupt(int on) {
    tracelet::target::activeBoard->SetTransmitInterrupt(on != 0);
}

uint16_t scope_board_read16(uint32_t address) {
    return tracelet::target::activeBoard->Read16(address);
}
}
