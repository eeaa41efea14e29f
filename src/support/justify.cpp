#include "support/justify.h"

namespace tovel {

std::string Justify(std::string_view text, std::uint8_t, char) { return std::string(text); }

}  // namespace tovel
