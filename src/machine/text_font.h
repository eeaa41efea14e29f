// The text mode's font (its shape in pc.h), drawn by tools/make_data and embedded by the
// build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/pc.h"

namespace pc {

extern const std::uint8_t kTextFont[];
extern const std::size_t kTextFontSize;  // kTextFontBytes

}  // namespace pc
