/*
 * Writes a frame to the serial port one byte per call and sleeps the calling thread 2 ms after
 * each byte.
 */
#include "PacedWrite.h"

#include "serial/SerialPort.h"

#include <QThread>

namespace tracelet {

namespace {

constexpr unsigned long kPauseAfterByteMs = 2;

}  // namespace

void SendFramePaced(SerialPort& port, std::span<const std::uint8_t> frame) {
    for (const std::uint8_t byte : frame) {
        port.WritePort(&byte, 1);
        QThread::msleep(kPauseAfterByteMs);
    }
}

}  // namespace tracelet
