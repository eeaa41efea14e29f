// Fits a text to a width: cut to the width (the beginning is kept), then padded with
// spaces on the right ('l'), alternately right and left ('c') or on the left ('r').
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovel {

// Texts are at most 255 characters; any other mode character gives an empty result.
std::string Justify(std::string_view text, std::uint8_t width, char mode);

}  // namespace tovel
