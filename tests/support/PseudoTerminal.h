#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

namespace tracelet::testing {

// A real pseudo-terminal pair. The program under test opens SlavePath() like any serial device;
// the test plays the far end through the master side.
class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool IsValid() const { return master_ >= 0; }
    QString SlavePath() const { return slavePath_; }

    // Writes all bytes to the master side (what the device "receives from the line").
    void Send(const QByteArray& bytes);

    // Collects what the program wrote until `count` bytes arrived or the timeout passed.
    QByteArray ReceiveAtLeast(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // Whatever is readable now, after waiting at most `quiet` for more.
    QByteArray ReceiveAvailable(std::chrono::milliseconds quiet = std::chrono::milliseconds(50));

    // Closes the master side: the device goes away for the program.
    void CloseMaster();

  private:
    int master_ = -1;
    int slaveKeepAlive_ = -1;
    QString slavePath_;
};

}  // namespace tracelet::testing
