#pragma once

#include "SendFrame.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace tracelet {

// What the user typed into the send box and how it was to be sent.
struct SendInput {
    QString text;
    SendFormat format = SendFormat::Hex;
    bool crc = false;

    bool operator==(const SendInput&) const = default;
};

// The distinct inputs sent last, newest first, at most kCapacity: sending one again moves it to
// the front. Browsing walks from the newest to older ones and back; going past the newest gives
// back what was in the send box before browsing began.
class SendHistory {
  public:
    static constexpr std::size_t kCapacity = 50;

    // Empty text sends nothing and is not kept. Ends browsing.
    void Add(const SendInput& input);
    // Entries read from a file: empty and repeated ones dropped, the first kCapacity kept.
    void SetEntries(const std::vector<SendInput>& entries);
    const std::vector<SendInput>& Entries() const { return entries_; }

    // The next older entry, or nothing at the oldest. `current` is what the send box holds, kept
    // when browsing begins.
    std::optional<SendInput> Older(const SendInput& current);
    // The next newer entry, the kept input past the newest, or nothing when not browsing.
    std::optional<SendInput> Newer();

  private:
    std::vector<SendInput> entries_;
    // The entry shown while browsing; nothing when not browsing.
    std::optional<std::size_t> position_;
    SendInput draft_;
};

// One line for the history list: "HEX 01 02 03", "TXT AT+GMR\n" (line breaks shown as \n),
// " +CRC16" when a CRC is appended.
QString SendInputLabel(const SendInput& input);

}  // namespace tracelet
