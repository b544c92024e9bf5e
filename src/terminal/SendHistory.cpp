/*
 * Keeps the sent inputs newest first, with a browsing position into them. Add and SetEntries end
 * browsing. Older saves the send box's input on its first step, and Newer hands it back once
 * browsing passes the newest entry.
 */
#include "SendHistory.h"

#include <algorithm>

namespace tracelet {

void SendHistory::Add(const SendInput& input) {
    position_.reset();
    if (input.text.isEmpty()) {
        return;
    }
    // Equal means the same text, format and CRC choice: sending one again moves it to the front,
    // while the same text in another format is a separate entry.
    std::erase(entries_, input);
    entries_.insert(entries_.begin(), input);
    if (entries_.size() > kCapacity) {
        entries_.resize(kCapacity);
    }
}

void SendHistory::SetEntries(const std::vector<SendInput>& entries) {
    entries_.clear();
    position_.reset();
    for (const SendInput& entry : entries) {
        if (entries_.size() == kCapacity) {
            break;
        }
        // The first copy of a repeated entry is kept, in file order.
        if (!entry.text.isEmpty() && std::ranges::find(entries_, entry) == entries_.end()) {
            entries_.push_back(entry);
        }
    }
}

std::optional<SendInput> SendHistory::Older(const SendInput& current) {
    // With entries A and B, Older gives A, then B, then nothing with the position left on B; Newer
    // then gives A, then the saved input.
    const std::size_t next = position_ ? *position_ + 1 : 0;
    if (next >= entries_.size()) {
        return std::nullopt;
    }
    if (!position_) {
        draft_ = current;
    }
    position_ = next;
    return entries_[next];
}

std::optional<SendInput> SendHistory::Newer() {
    if (!position_) {
        return std::nullopt;
    }
    if (*position_ == 0) {
        position_.reset();
        return draft_;
    }
    --*position_;
    return entries_[*position_];
}

QString SendInputLabel(const SendInput& input) {
    QString text = input.text;
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    QString label =
        (input.format == SendFormat::Hex ? QStringLiteral("HEX ") : QStringLiteral("TXT ")) + text;
    if (input.crc) {
        label += QStringLiteral("  +CRC16");
    }
    return label;
}

}  // namespace tracelet
