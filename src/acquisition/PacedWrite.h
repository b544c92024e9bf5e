#pragma once

#include <cstdint>
#include <span>

namespace tracelet {

class SerialPort;

// Sends a frame to the target one byte at a time with a short pause after each: the target's
// receiver takes one byte at a time. The pause does not run the event loop, so no tick or
// handler can slip in between the bytes.
void SendFramePaced(SerialPort& port, std::span<const std::uint8_t> frame);

}  // namespace tracelet
