// Cutting and padding a text to a width.
#include "support/justify.h"

namespace tovel {

std::string Justify(std::string_view text, std::uint8_t width, char mode) {
    if (mode != 'l' && mode != 'c' && mode != 'r') return {};
    std::string result(text.substr(0, width));  // the cut keeps the beginning
    const std::size_t padding = width - result.size();
    switch (mode) {
        case 'l':
            result.append(padding, ' ');
            break;
        case 'c':
            // The first space goes to the right and the sides alternate, so an odd count
            // leaves one more space on the right.
            result.insert(0, padding / 2, ' ');
            result.append(padding - padding / 2, ' ');
            break;
        case 'r':
            result.insert(0, padding, ' ');
            break;
    }
    return result;
}

}  // namespace tovel
