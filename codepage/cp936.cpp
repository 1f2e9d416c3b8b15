#include "codepage/cp936.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace qinghe {
namespace {

// One iconv descriptor, back in its initial state after every Convert. Descriptors are not
// shared between threads: each thread keeps one per direction (opening one costs more than
// converting a word, and db build converts millions of words).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of `in` as possible, appending to `out`. Returns the number of input
  // bytes consumed; stops at the first sequence that cannot be converted.
  std::size_t Convert(std::string_view in, std::string& out) {
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return in.size() - src_left;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  thread_local Converter to_gbk("CP936", "UTF-8");
  std::string out;
  if (!to_gbk.ok() || to_gbk.Convert(utf8, out) != utf8.size()) return std::nullopt;
  return out;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  thread_local Converter to_utf8("UTF-8", "CP936");
  std::string out;
  if (!to_utf8.ok() || to_utf8.Convert(gbk, out) != gbk.size()) return std::nullopt;
  return out;
}

bool IsValidUtf8(std::string_view text) {
  thread_local Converter to_utf32("UTF-32LE", "UTF-8");
  std::string out;
  return to_utf32.ok() && to_utf32.Convert(text, out) == text.size();
}

std::string GbkToUtf8Lossy(std::string_view gbk) {
  thread_local Converter to_utf8("UTF-8", "CP936");
  std::string out;
  if (!to_utf8.ok()) return out;
  while (!gbk.empty()) {
    gbk.remove_prefix(to_utf8.Convert(gbk, out));
    if (gbk.empty()) break;
    out += "\xEF\xBF\xBD";
    gbk.remove_prefix(1);
  }
  return out;
}

}  // namespace qinghe
