// Script conversion: for any text, either mode keeps the byte length, and converting the
// result again in the same mode changes nothing (every code a table produces maps to
// itself in that table, and conversion never moves a character boundary).
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "gbk_text.h"
#include "script_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  const GbkText text = BytesToText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const int mode : {3, 4}) {
    const GbkText converted = ConvertScript(text, mode);
    QINGHE_FUZZ_CHECK(converted.size() == text.size());
    QINGHE_FUZZ_CHECK(ConvertScript(converted, mode) == converted);
  }
  return 0;
}
