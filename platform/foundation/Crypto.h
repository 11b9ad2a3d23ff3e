// SHA-256, Base64 and hexadecimal text of bytes. Pure functions, safe from any thread.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace fnd::crypto {

// The 32-byte SHA-256 digest.
Bytes sha256(std::string_view bytes);
Bytes sha256(const Bytes& bytes);

// Standard alphabet with "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);
std::string base64Encode(const Bytes& bytes);
// std::nullopt for anything that is not padded standard Base64 (a character outside the
// alphabet, a line break, a length that is not a multiple of 4, misplaced "=").
std::optional<Bytes> base64Decode(std::string_view text);

// Two hexadecimal digits per byte.
std::string hexString(const Bytes& bytes, bool lowerCase = true);
std::string hexString(std::string_view bytes, bool lowerCase = true);

}  // namespace fnd::crypto
