// The encodings an article file may come in, and the one form in which the engine carries
// every character of it. The engine works on code page 936 bytes; a character that code
// page 936 cannot write (😀, 𠮷, ™, a private-use character) travels as an escape of three
// double-byte characters of code page 936's user-defined area: FE FE and two digits from
// the rows AA–AF and F8–FD. No word list or conversion table holds such characters and no
// stage splits between them, so an escape comes back unchanged from every stage. A
// user-defined-area character of a code page 936 file is carried as the escape of its
// private-use code point (AAA1 is U+E000), so that the carried form of a file is always
// one and the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace qinghe {

enum class TextEncoding {
  kGbk,          // code page 936
  kUtf8,         // UTF-8 without a byte order mark
  kUtf8WithBom,  // UTF-8 after the mark EF BB BF
  kUtf16Le,      // UTF-16, little-endian, after the mark FF FE
  kUtf16Be,      // UTF-16, big-endian, after the mark FE FF
};

// "GBK", "UTF-8", "UTF-8 (BOM)", "UTF-16LE", "UTF-16BE".
const char* EncodingName(TextEncoding encoding);

// The encoding of a file's bytes: the one its byte order mark names; else UTF-8 when the
// bytes are valid UTF-8 and not all ASCII, or when at least 16 of every 17 non-ASCII
// sequences are (UTF-8 with a few bad bytes, which DecodeText then names); else code page
// 936. Bytes with a zero byte and no
// mark are no text (a binary file, or UTF-16 without its mark): refused (kInvalid) with the
// offset of the first zero byte. Whether code page 936 bytes are valid is for DecodeText.
Result<TextEncoding> DetectEncoding(std::string_view bytes);

// The carried text (code page 936 with escapes) of a file's bytes in `encoding`, its byte
// order mark left out. Bytes that are not valid in the encoding (for UTF-8 also overlong
// forms, surrogates and code points past U+10FFFF) and zero characters fail (kInvalid) with
// a message naming the byte offset ("byte offset 12: invalid UTF-8 (overlong form)"); when
// `replaced` is given they become U+FFFD instead, each counted there.
Result<std::string> DecodeText(std::string_view bytes, TextEncoding encoding,
                               std::size_t* replaced = nullptr);

// The bytes of a carried text in `encoding`, with the byte order mark of kUtf8WithBom and
// UTF-16. A character that code page 936 cannot write fails kGbk (kInvalid, naming the
// character); bytes of the text that are not code page 936 (nor an escape) fail the others
// (naming their offset). When `replaced` is given, the first become an HTML numeric
// character reference ("&#128512;") and the second U+FFFD, each counted there.
Result<std::string> EncodeText(std::string_view carried, TextEncoding encoding,
                               std::size_t* replaced = nullptr);

// Code page 936 bytes as UTF-16 for text segmentation, read as Windows reads code page 936:
// one unit for each character (all lie in the BMP); the user-defined areas, the other
// double-byte codes without a character and the byte FF as private-use characters (so an
// escape is three of them); U+FFFD for a lead byte without a trail byte (40–FE, not 7F),
// the byte after it read anew. `unit_of_byte` holds for each byte the index of the unit it
// starts (-1 for a trail byte), and after them the number of units.
struct Utf16Text {
  std::u16string units;
  std::vector<std::int32_t> unit_of_byte;
};
// Fills `into` (reusing its room) with the UTF-16 of `gbk`.
void GbkToUtf16(std::string_view gbk, Utf16Text& into);

// For texts that cross to a browser pane, which must never fail: the carried text of UTF-8
// and the UTF-8 of a carried text, with U+FFFD for whatever is not valid.
std::string Utf8ToCarried(std::string_view utf8);
std::string CarriedToUtf8(std::string_view carried);

}  // namespace qinghe
