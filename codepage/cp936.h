// Conversion between UTF-8 and code page 936 (GBK with the euro sign at 0x80), through
// the C library's iconv, for texts that code page 936 can write whole (word lists, tests).
// Texts that may hold any character cross in the carried form of text_encoding.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qinghe {

// Code page 936 bytes of a UTF-8 text, or nothing when the text holds a character that
// code page 936 cannot write (or is not valid UTF-8).
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// UTF-8 of code page 936 bytes, or nothing when they are not valid code page 936.
std::optional<std::string> GbkToUtf8(std::string_view gbk);

// True when `text` is valid UTF-8 throughout (the empty text is).
bool IsValidUtf8(std::string_view text);

// As GbkToUtf8, but a byte that does not start a valid character becomes U+FFFD.
std::string GbkToUtf8Lossy(std::string_view gbk);

}  // namespace qinghe
