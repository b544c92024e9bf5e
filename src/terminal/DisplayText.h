#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace tracelet {

// Each byte as two uppercase hexadecimal digits and a space: "00 0A FF ".
QString HexDisplayText(std::span<const std::uint8_t> bytes);

// Received bytes shown as text: the bytes before the first zero byte, one Latin-1 character
// each. CR LF, a lone CR and a lone LF each end one line. A CR LF pair split across two blocks
// still ends one line: crPending carries "the previous block ended in CR" from block to block.
QString TextDisplayText(std::span<const std::uint8_t> bytes, bool& crPending);

}  // namespace tracelet
