// The code page conversions on any bytes: UTF-8 that code page 936 can write comes back
// unchanged from code page 936; the lossy and the referencing conversions always give
// valid UTF-8 and writable code page 936 text; a code page 936 text that converts to UTF-8
// converts back to code page 936 text that reads the same.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cp936.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as UTF-8.
  if (const std::optional<std::string> gbk = Utf8ToGbk(bytes)) {
    QINGHE_FUZZ_CHECK(IsValidUtf8(bytes));
    QINGHE_FUZZ_CHECK(GbkToUtf8(*gbk) == std::string(bytes));
  }
  const std::string referenced = Utf8ToGbkWithReferences(bytes);
  QINGHE_FUZZ_CHECK(GbkToUtf8(referenced).has_value());

  // The bytes as code page 936.
  const std::string lossy = GbkToUtf8Lossy(bytes);
  QINGHE_FUZZ_CHECK(IsValidUtf8(lossy));
  if (const std::optional<std::string> utf8 = GbkToUtf8(bytes)) {
    QINGHE_FUZZ_CHECK(*utf8 == lossy);
    const std::optional<std::string> back = Utf8ToGbk(*utf8);
    QINGHE_FUZZ_CHECK(back.has_value());
    QINGHE_FUZZ_CHECK(GbkToUtf8(*back) == utf8);
  }
  return 0;
}
