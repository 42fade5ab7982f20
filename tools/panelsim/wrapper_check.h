#pragma once

// Which fields of a command wrapper the panel's protocol fixes, and what a
// wrapper that breaks one of them breaks.

#include <cstdint>
#include <string>

namespace panelsim {

// Empty when the `size` bytes are a wrapper the panel acts on; otherwise what
// is wrong with them, for the transcript.
std::string wrapperViolation(const std::uint8_t* bytes, int size);

bool isUploadCode(int code);

}  // namespace panelsim
