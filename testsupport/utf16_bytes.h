// For tests: UTF-16 bytes made by the test itself, not by the code under test, so that the
// encodings of article files can be checked against them.
#pragma once

#include <string>
#include <string_view>

namespace qinghe {

// The UTF-16 bytes of `text`, little- or big-endian, after the byte order mark.
inline std::string Utf16Bytes(std::u32string_view text, bool big_endian) {
  std::string out;
  const auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  unit(0xFEFF);
  for (const char32_t c : text) {
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace qinghe
