#include "codepage/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace qinghe {
namespace {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
// Where Windows puts the codes of code page 936 that have no character and lie outside the
// user-defined areas, and the byte FF.
constexpr std::uint32_t kFirstUnassignedCodePoint = 0xE766;
constexpr char16_t kByteFFCodePoint = 0xF8F5;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
// Valid non-ASCII UTF-8 sequences per invalid one from which bytes are taken as UTF-8.
constexpr std::size_t kUtf8Dominance = 16;

// The user-defined areas of code page 936 and the private-use code points they stand for:
// AAA1–AFFE from U+E000, F8A1–FEFE from U+E234, A140–A7A0 from U+E4C6.
std::uint32_t UserDefinedCodePoint(unsigned char lead, unsigned char trail) {
  if (trail >= 0xA1 && trail <= 0xFE) {
    if (lead >= 0xAA && lead <= 0xAF) return 0xE000 + (lead - 0xAA) * 94u + (trail - 0xA1);
    if (lead >= 0xF8 && lead <= 0xFE) return 0xE234 + (lead - 0xF8) * 94u + (trail - 0xA1);
  }
  if (lead >= 0xA1 && lead <= 0xA7 && trail >= 0x40 && trail <= 0xA0 && trail != 0x7F) {
    return 0xE4C6 + (lead - 0xA1) * 96u + (trail - 0x40) - (trail > 0x7F ? 1 : 0);
  }
  return 0;
}

// Converts as much of `in` as `cd` can, into `out`; the number of bytes of `in` converted
// and of `out` written. Leaves `cd` in its initial state.
std::pair<std::size_t, std::size_t> Convert(iconv_t cd, std::string_view in, char* out,
                                            std::size_t out_size) {
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out;
  std::size_t dst_left = out_size;
  iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return {in.size() - src_left, out_size - dst_left};
}

// The code points of code page 936's characters, read from the C library's iconv once, a
// row of double-byte codes at a time. User-defined-area characters are not in them (iconv
// maps none); they are carried as the escapes of their private-use code points. The other
// double-byte codes that iconv maps to nothing are kept in code order: Windows reads them
// as private-use characters too.
class ToUnicodeTable {
 public:
  static const ToUnicodeTable& Get() {
    static const ToUnicodeTable table;
    return table;
  }

  // The code point of the double-byte character lead trail, or 0 when it has none.
  std::uint32_t ToUnicode(unsigned char lead, unsigned char trail) const {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return 0;
    return to_unicode_[static_cast<std::size_t>(lead - 0x81) * kRow + (trail - 0x40)];
  }
  std::uint32_t Euro() const { return euro_; }
  // The private-use code point that Windows reads a double-byte code (trail byte 40–FE but
  // not 7F) outside the user-defined areas without a character as: U+E766 for the first of
  // them in code order, and so on; 0 for a code with a character or in those areas.
  std::uint32_t UnassignedCodePoint(unsigned char lead, unsigned char trail) const {
    const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
    const auto at = std::lower_bound(unassigned_.begin(), unassigned_.end(), code);
    if (at == unassigned_.end() || *at != code) return 0;
    return kFirstUnassignedCodePoint + static_cast<std::uint32_t>(at - unassigned_.begin());
  }

 private:
  static constexpr std::size_t kRow = 191;  // trail bytes 40–FE

  static std::uint32_t CodePointAt(const unsigned char* utf32) {
    return utf32[0] | (utf32[1] << 8) | (utf32[2] << 16) |
           (static_cast<std::uint32_t>(utf32[3]) << 24);
  }

  ToUnicodeTable() : to_unicode_(126 * kRow, 0) {
    iconv_t cd = iconv_open("UTF-32LE", "CP936");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      unsigned char out[4 * kRow];
      if (Convert(cd, "\x80", reinterpret_cast<char*>(out), sizeof out).second == 4) {
        euro_ = CodePointAt(out);
      }
      std::string row(2 * kRow, '\0');
      for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (std::size_t column = 0; column < kRow; ++column) {
          row[2 * column] = static_cast<char>(lead);
          row[2 * column + 1] = static_cast<char>(0x40 + column);
        }
        std::uint32_t* codes = &to_unicode_[(lead - 0x81) * kRow];
        // Each call converts the codes up to the first one without a character, which
        // stays 0; the next call starts after it.
        for (std::size_t column = 0; column < kRow; ++column) {
          const auto [read, written] = Convert(cd, std::string_view(row).substr(2 * column),
                                               reinterpret_cast<char*>(out), sizeof out);
          for (std::size_t k = 0; k < written / 4; ++k) {
            codes[column + k] = CodePointAt(out + 4 * k);
          }
          column += read / 2;
        }
      }
      iconv_close(cd);
    }
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const auto lead_byte = static_cast<unsigned char>(lead);
        const auto trail_byte = static_cast<unsigned char>(trail);
        if (ToUnicode(lead_byte, trail_byte) == 0 && trail != 0x7F &&
            UserDefinedCodePoint(lead_byte, trail_byte) == 0) {
          unassigned_.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
        }
      }
    }
  }

  std::vector<std::uint32_t> to_unicode_;
  std::vector<std::uint16_t> unassigned_;  // ascending
  std::uint32_t euro_ = 0;
};

// The code page 936 code of each BMP code point that code page 936 can write, read from the
// C library's iconv once: the code that iconv writes for the code point of the first
// character (the euro sign, then the double-byte codes in order) that reads as it.
class FromUnicodeTable {
 public:
  static const FromUnicodeTable& Get() {
    static const FromUnicodeTable table;
    return table;
  }

  // The code page 936 code of a BMP code point (one byte below 0x100, else lead * 256 +
  // trail), or 0 when code page 936 cannot write it.
  std::uint16_t FromUnicode(std::uint32_t code_point) const {
    return code_point < from_unicode_.size() ? from_unicode_[code_point] : 0;
  }

 private:
  FromUnicodeTable() : from_unicode_(0x10000, 0) {
    iconv_t cd = iconv_open("CP936", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    const auto remember = [&](std::uint32_t code_point) {
      if (code_point == 0 || code_point >= 0x10000 || from_unicode_[code_point] != 0) return;
      const char in[4] = {static_cast<char>(code_point & 0xFF),
                          static_cast<char>((code_point >> 8) & 0xFF), 0, 0};
      unsigned char out[4];
      const auto [read, n] =
          Convert(cd, std::string_view(in, 4), reinterpret_cast<char*>(out), sizeof out);
      if (read != 4) return;
      if (n == 1) from_unicode_[code_point] = out[0];
      if (n == 2) from_unicode_[code_point] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
    };
    const ToUnicodeTable& to_unicode = ToUnicodeTable::Get();
    remember(to_unicode.Euro());
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        remember(to_unicode.ToUnicode(static_cast<unsigned char>(lead),
                                      static_cast<unsigned char>(trail)));
      }
    }
    iconv_close(cd);
  }

  std::vector<std::uint16_t> from_unicode_;
};

// The user-defined-area character of a private-use code point, or 0.
std::uint16_t UserDefinedCode(std::uint32_t code_point) {
  if (code_point < 0xE000 || code_point > 0xE765) return 0;
  if (code_point < 0xE234) {
    const std::uint32_t n = code_point - 0xE000;
    return static_cast<std::uint16_t>((0xAA + n / 94) << 8 | (0xA1 + n % 94));
  }
  if (code_point < 0xE4C6) {
    const std::uint32_t n = code_point - 0xE234;
    return static_cast<std::uint16_t>((0xF8 + n / 94) << 8 | (0xA1 + n % 94));
  }
  const std::uint32_t n = code_point - 0xE4C6;
  std::uint32_t trail = 0x40 + n % 96;
  if (trail >= 0x7F) ++trail;
  return static_cast<std::uint16_t>((0xA1 + n / 96) << 8 | trail);
}

// The escape: FE FE, then the code point in base 1128 as two characters of the rows AA–AF
// and F8–FD (94 trail bytes A1–FE each).
constexpr std::uint32_t kDigits = 12 * 94;

void AppendDigit(std::string& out, std::uint32_t digit) {
  const std::uint32_t row = digit / 94;
  out.push_back(static_cast<char>(row < 6 ? 0xAA + row : 0xF8 + row - 6));
  out.push_back(static_cast<char>(0xA1 + digit % 94));
}

void AppendEscape(std::string& out, std::uint32_t code_point) {
  out.append("\xFE\xFE");
  AppendDigit(out, code_point / kDigits);
  AppendDigit(out, code_point % kDigits);
}

// The digit of the character at in[0..1], or -1.
int DigitAt(std::string_view in) {
  const auto lead = static_cast<unsigned char>(in[0]);
  const auto trail = static_cast<unsigned char>(in[1]);
  if (trail < 0xA1 || trail > 0xFE) return -1;
  int row = -1;
  if (lead >= 0xAA && lead <= 0xAF) row = lead - 0xAA;
  if (lead >= 0xF8 && lead <= 0xFD) row = 6 + lead - 0xF8;
  return row < 0 ? -1 : row * 94 + (trail - 0xA1);
}

// The code point of the escape at the start of `in`, or 0 when none starts there.
std::uint32_t EscapeAt(std::string_view in) {
  if (in.size() < 6 || !in.starts_with("\xFE\xFE")) return 0;
  const int high = DigitAt(in.substr(2, 2));
  const int low = DigitAt(in.substr(4, 2));
  if (high < 0 || low < 0) return 0;
  const std::uint32_t code_point = static_cast<std::uint32_t>(high) * kDigits + low;
  if (code_point == 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return code_point;
}

void AppendCarried(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
    return;
  }
  const std::uint16_t code = FromUnicodeTable::Get().FromUnicode(code_point);
  if (code == 0) {
    AppendEscape(out, code_point);
  } else if (code < 0x100) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | cp >> 6));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | cp >> 12));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | cp >> 18));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::string& out, std::uint32_t cp, bool big_endian) {
  const auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out.push_back(big_endian ? high : low);
    out.push_back(big_endian ? low : high);
  };
  if (cp < 0x10000) {
    unit(cp);
  } else {
    unit(0xD800 + ((cp - 0x10000) >> 10));
    unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

// One character read from input bytes: its code point and length, or the reason it is
// invalid (then `length` bytes are passed over when replacing).
struct Character {
  std::uint32_t code_point = 0;
  std::size_t length = 1;
  const char* invalid = nullptr;
};

Character ReadUtf8(std::string_view in) {
  const auto b0 = static_cast<unsigned char>(in[0]);
  if (b0 < 0x80) return {b0, 1, nullptr};
  const std::size_t length = (b0 >> 5) == 0x6    ? 2
                             : (b0 >> 4) == 0xE  ? 3
                             : (b0 >> 3) == 0x1E ? 4
                                                 : 0;
  if (length == 0) return {0, 1, "invalid UTF-8 (not the start of a character)"};
  std::uint32_t cp = b0 & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= in.size() || (static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
      return {0, i, "invalid UTF-8 (cut short)"};
    }
    cp = (cp << 6) | (static_cast<unsigned char>(in[i]) & 0x3F);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length]) return {0, length, "invalid UTF-8 (overlong form)"};
  if (cp >= 0xD800 && cp <= 0xDFFF) return {0, length, "invalid UTF-8 (surrogate)"};
  if (cp > 0x10FFFF) return {0, length, "invalid UTF-8 (past U+10FFFF)"};
  return {cp, length, nullptr};
}

Character ReadUtf16(std::string_view in, bool big_endian) {
  if (in.size() < 2) return {0, in.size(), "invalid UTF-16 (odd number of bytes)"};
  const auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(in[at]), b = static_cast<unsigned char>(in[at + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  const std::uint32_t first = unit(0);
  if (first < 0xD800 || first > 0xDFFF) return {first, 2, nullptr};
  if (first <= 0xDBFF && in.size() >= 4) {
    const std::uint32_t second = unit(2);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4, nullptr};
    }
  }
  return {0, 2, "invalid UTF-16 (unpaired surrogate)"};
}

// A code page 936 character of input bytes, user-defined-area characters as their
// private-use code points.
Character ReadGbk(std::string_view in) {
  const auto lead = static_cast<unsigned char>(in[0]);
  if (lead < 0x80) return {lead, 1, nullptr};
  const ToUnicodeTable& table = ToUnicodeTable::Get();
  if (lead == 0x80 && table.Euro() != 0) return {table.Euro(), 1, nullptr};
  if (lead == 0x80 || lead == 0xFF || in.size() < 2) return {0, 1, "not code page 936"};
  const auto trail = static_cast<unsigned char>(in[1]);
  std::uint32_t cp = UserDefinedCodePoint(lead, trail);
  if (cp == 0) cp = table.ToUnicode(lead, trail);
  if (cp == 0)
    return {0, trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2u : 1u, "not code page 936"};
  return {cp, 2, nullptr};
}

std::string AtOffset(std::size_t offset, const char* what) {
  return "byte offset " + std::to_string(offset) + ": " + what;
}

// The end of the run of ASCII bytes other than zero that starts at `at`.
std::size_t AsciiRunEnd(std::string_view in, std::size_t at) {
  while (at < in.size()) {
    const auto b = static_cast<unsigned char>(in[at]);
    if (b == 0 || b >= 0x80) break;
    ++at;
  }
  return at;
}

// Walks `in` character by character with `read`, handing each code point to `put`; an
// invalid character (or a zero character) fails with its offset, or becomes U+FFFD when
// `replaced` is given. `base` is the offset of in[0] in the file. When `ascii` is given, the
// input's ASCII bytes are characters that stand for themselves in the output: their runs go
// there whole.
template <typename Read, typename Put>
Status Walk(std::string_view in, std::size_t base, std::size_t* replaced, std::string* ascii,
            Read read, Put put) {
  for (std::size_t at = 0; at < in.size();) {
    if (ascii != nullptr) {
      const std::size_t end = AsciiRunEnd(in, at);
      ascii->append(in.substr(at, end - at));
      at = end;
      if (at == in.size()) break;
    }
    Character c = read(in.substr(at));
    if (c.invalid == nullptr && c.code_point == 0) c.invalid = "a zero character: not text";
    if (c.invalid != nullptr) {
      if (replaced == nullptr) return {ErrorCode::kInvalid, AtOffset(base + at, c.invalid)};
      ++*replaced;
      c.code_point = kReplacementCharacter;
    }
    put(c.code_point);
    at += c.length;
  }
  return {};
}

}  // namespace

const char* EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kGbk:
      return "GBK";
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kUtf8WithBom:
      return "UTF-8 (BOM)";
    case TextEncoding::kUtf16Le:
      return "UTF-16LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16BE";
  }
  return "";
}

Result<TextEncoding> DetectEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return TextEncoding::kUtf8WithBom;
  if (bytes.starts_with("\xFF\xFE")) return TextEncoding::kUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return TextEncoding::kUtf16Be;
  if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
    return Status(ErrorCode::kInvalid,
                  AtOffset(zero, "a zero byte: not a text file (UTF-16 needs a byte order mark)"));
  }
  std::size_t valid = 0, invalid = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Character c = ReadUtf8(bytes.substr(at));
    at += c.length;
    if (c.invalid == nullptr) {
      ++valid;
    } else if (++invalid * kUtf8Dominance > valid + (bytes.size() - at) / 2) {
      // Not even valid sequences in all the bytes left could make it UTF-8.
      return TextEncoding::kGbk;
    }
  }
  // Code page 936 text has few byte pairs that read as UTF-8; UTF-8 with a few bad bytes is
  // still UTF-8 (whose decoding then names the first).
  if (valid > 0 && valid >= kUtf8Dominance * invalid) return TextEncoding::kUtf8;
  return TextEncoding::kGbk;
}

Result<std::string> DecodeText(std::string_view bytes, TextEncoding encoding,
                               std::size_t* replaced) {
  std::size_t mark = 0;
  if (encoding == TextEncoding::kUtf8WithBom && bytes.starts_with(kUtf8Mark)) mark = 3;
  if ((encoding == TextEncoding::kUtf16Le && bytes.starts_with("\xFF\xFE")) ||
      (encoding == TextEncoding::kUtf16Be && bytes.starts_with("\xFE\xFF"))) {
    mark = 2;
  }
  const std::string_view in = bytes.substr(mark);
  std::string out;
  out.reserve(in.size() + in.size() / 8);
  const auto put = [&out](std::uint32_t cp) { AppendCarried(out, cp); };
  Status status;
  switch (encoding) {
    case TextEncoding::kGbk:
      // User-defined-area characters read as private-use code points, which are escaped.
      status = Walk(in, mark, replaced, &out, ReadGbk, put);
      break;
    case TextEncoding::kUtf8:
    case TextEncoding::kUtf8WithBom:
      status = Walk(in, mark, replaced, &out, ReadUtf8, put);
      break;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: {
      const bool big_endian = encoding == TextEncoding::kUtf16Be;
      status = Walk(
          in, mark, replaced, nullptr,
          [big_endian](std::string_view s) { return ReadUtf16(s, big_endian); }, put);
      break;
    }
  }
  if (!status.ok()) return status;
  return out;
}

Result<std::string> EncodeText(std::string_view carried, TextEncoding encoding,
                               std::size_t* replaced) {
  const bool utf16 = encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
  // At most: UTF-8 of a double-byte character 3 bytes, of an escape 4; UTF-16 2 of each byte.
  // Pages of the reservation that are never written are never taken.
  std::string out;
  out.reserve(4 + (utf16                            ? carried.size() * 2
                   : encoding == TextEncoding::kGbk ? carried.size()
                                                    : carried.size() / 2 * 3 + 1));
  if (encoding == TextEncoding::kGbk) {
    // Every byte passes through but the escapes.
    for (std::size_t at = 0; at < carried.size();) {
      if (const std::size_t end = AsciiRunEnd(carried, at); end > at) {
        out.append(carried.substr(at, end - at));
        at = end;
        continue;
      }
      const std::uint32_t cp = EscapeAt(carried.substr(at));
      if (cp == 0) {
        const auto b = static_cast<unsigned char>(carried[at]);
        const std::size_t n = b >= 0x81 && b <= 0xFE && at + 1 < carried.size() ? 2 : 1;
        out.append(carried.substr(at, n));
        at += n;
        continue;
      }
      at += 6;
      if (const std::uint16_t code = UserDefinedCode(cp); code != 0) {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
        continue;
      }
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      if (replaced == nullptr) {
        std::string character;
        AppendUtf8(character, cp);
        return Status(ErrorCode::kInvalid, std::string(name) + " (" + character +
                                               ") cannot be written in code page 936 (GBK)");
      }
      ++*replaced;
      out += "&#" + std::to_string(cp) + ";";
    }
    return out;
  }
  const bool big_endian = encoding == TextEncoding::kUtf16Be;
  if (encoding == TextEncoding::kUtf8WithBom) out += kUtf8Mark;
  if (utf16) AppendUtf16(out, 0xFEFF, big_endian);
  const auto read = [](std::string_view in) -> Character {
    if (const std::uint32_t cp = EscapeAt(in); cp != 0) return {cp, 6, nullptr};
    const Character c = ReadGbk(in);
    // A user-defined-area character outside an escape is none of the text's.
    if (c.invalid == nullptr && UserDefinedCode(c.code_point) != 0)
      return {0, 2, "not code page 936"};
    return c;
  };
  const Status status =
      Walk(carried, 0, replaced, utf16 ? nullptr : &out, read, [&](std::uint32_t cp) {
        if (utf16) {
          AppendUtf16(out, cp, big_endian);
        } else {
          AppendUtf8(out, cp);
        }
      });
  if (!status.ok()) return status.WithContext("the text");
  return out;
}

void GbkToUtf16(std::string_view gbk, Utf16Text& into) {
  const ToUnicodeTable& table = ToUnicodeTable::Get();
  into.units.clear();
  into.units.reserve(gbk.size());
  into.unit_of_byte.assign(gbk.size() + 1, -1);
  for (std::size_t at = 0; at < gbk.size();) {
    into.unit_of_byte[at] = static_cast<std::int32_t>(into.units.size());
    const auto lead = static_cast<unsigned char>(gbk[at]);
    // ASCII and the characters of iconv's table straight away; the rest as ReadGbk reads
    // them.
    if (lead < 0x80) {
      into.units.push_back(lead);
      ++at;
      continue;
    }
    if (at + 1 < gbk.size()) {
      const std::uint32_t code_point =
          table.ToUnicode(lead, static_cast<unsigned char>(gbk[at + 1]));
      if (code_point != 0) {
        into.units.push_back(static_cast<char16_t>(code_point));
        at += 2;
        continue;
      }
    }
    const Character c = ReadGbk(gbk.substr(at));
    std::uint32_t unit = c.code_point;
    std::size_t length = c.length;
    if (c.invalid != nullptr) {
      unit = kReplacementCharacter;
      length = 1;
      if (lead == 0xFF) {
        unit = kByteFFCodePoint;
      } else if (c.length == 2) {
        unit = table.UnassignedCodePoint(lead, static_cast<unsigned char>(gbk[at + 1]));
        length = 2;
      }
    }
    into.units.push_back(static_cast<char16_t>(unit));
    at += length;
  }
  into.unit_of_byte[gbk.size()] = static_cast<std::int32_t>(into.units.size());
}

std::string Utf8ToCarried(std::string_view utf8) {
  std::size_t replaced = 0;
  Result<std::string> carried = DecodeText(utf8, TextEncoding::kUtf8, &replaced);
  return carried.ok() ? std::move(carried).value() : std::string();
}

std::string CarriedToUtf8(std::string_view carried) {
  std::size_t replaced = 0;
  Result<std::string> utf8 = EncodeText(carried, TextEncoding::kUtf8, &replaced);
  return utf8.ok() ? std::move(utf8).value() : std::string();
}

}  // namespace qinghe
