// The code page conversions on any bytes: UTF-8 that code page 936 can write comes back
// unchanged from code page 936; the lossy and the referencing conversions always give
// valid UTF-8 and writable code page 936 text; a code page 936 text that converts to UTF-8
// converts back to code page 936 text that reads the same. The article encodings: any bytes
// decode in every encoding when bad bytes are replaced; what decodes strictly encodes back
// to the same bytes; a carried text comes back from every Unicode encoding unchanged. The
// UTF-16 for segmentation has one unit per character, each starting at its own byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/gbk_text.h"
#include "codepage/cp936.h"
#include "codepage/text_encoding.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as UTF-8.
  if (const std::optional<std::string> gbk = Utf8ToGbk(bytes)) {
    QINGHE_FUZZ_CHECK(IsValidUtf8(bytes));
    QINGHE_FUZZ_CHECK(GbkToUtf8(*gbk) == std::string(bytes));
  }

  // The bytes as code page 936.
  const std::string lossy = GbkToUtf8Lossy(bytes);
  QINGHE_FUZZ_CHECK(IsValidUtf8(lossy));
  if (const std::optional<std::string> utf8 = GbkToUtf8(bytes)) {
    QINGHE_FUZZ_CHECK(*utf8 == lossy);
    const std::optional<std::string> back = Utf8ToGbk(*utf8);
    QINGHE_FUZZ_CHECK(back.has_value());
    QINGHE_FUZZ_CHECK(GbkToUtf8(*back) == utf8);
  }

  for (const TextEncoding encoding :
       {TextEncoding::kGbk, TextEncoding::kUtf8, TextEncoding::kUtf8WithBom, TextEncoding::kUtf16Le,
        TextEncoding::kUtf16Be}) {
    std::size_t replaced = 0;
    const Result<std::string> carried = DecodeText(bytes, encoding, &replaced);
    QINGHE_FUZZ_CHECK(carried.ok());
    const Result<std::string> strict = DecodeText(bytes, encoding);
    QINGHE_FUZZ_CHECK(strict.ok() == (replaced == 0));
    if (strict.ok() && encoding != TextEncoding::kUtf8WithBom &&
        encoding != TextEncoding::kUtf16Le && encoding != TextEncoding::kUtf16Be) {
      QINGHE_FUZZ_CHECK(EncodeText(*strict, encoding).ok());
      QINGHE_FUZZ_CHECK(*EncodeText(*strict, encoding) == std::string(bytes));
    }
    if (encoding != TextEncoding::kGbk) {
      const Result<std::string> written = EncodeText(*carried, encoding);
      QINGHE_FUZZ_CHECK(written.ok());
      QINGHE_FUZZ_CHECK(*DecodeText(*written, encoding) == *carried);
    }
  }
  QINGHE_FUZZ_CHECK(IsValidUtf8(CarriedToUtf8(bytes)));

  // The bytes as UTF-16 for segmentation: the units start at ascending bytes, one each; only
  // the byte after a lead byte that starts a unit may start none. Valid code page 936 gives
  // one unit per character.
  Utf16Text utf16;
  GbkToUtf16(bytes, utf16);
  QINGHE_FUZZ_CHECK(utf16.unit_of_byte.size() == bytes.size() + 1);
  std::int32_t next = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const std::int32_t unit = utf16.unit_of_byte[at];
    if (unit >= 0) {
      QINGHE_FUZZ_CHECK(unit == next++);
    } else {
      QINGHE_FUZZ_CHECK(at > 0 && IsLeadByte(static_cast<unsigned char>(bytes[at - 1])) &&
                        utf16.unit_of_byte[at - 1] >= 0);
    }
  }
  QINGHE_FUZZ_CHECK(next == static_cast<std::int32_t>(utf16.units.size()));
  QINGHE_FUZZ_CHECK(utf16.unit_of_byte.back() == next);
  if (const std::optional<std::string> utf8 = GbkToUtf8(bytes)) {
    std::size_t characters = 0;
    for (const char byte : *utf8) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    QINGHE_FUZZ_CHECK(characters == utf16.units.size());
  }
  return 0;
}
