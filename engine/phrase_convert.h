// Conversion between simplified and traditional script by phrase, with OpenCC's library
// and dictionaries, of an article's text only (精准模式).
#pragma once

#include <memory>
#include <string_view>

#include "base/gbk_text.h"
#include "base/status.h"

namespace qinghe {

// One OpenCC configuration, loaded once and applied to any number of articles:
// kToSimplified (script_convert.h) loads "t2s.json", kToTraditional "s2t.json", from
// OpenCC's data directory. Converts the text pieces of SplitHtml, in groups of about
// 256 KB, each piece apart from the next (a phrase never spans markup); tags, comments,
// script and style elements and character references stay byte for byte. The text crosses
// to OpenCC as UTF-8 and comes back as code page 936: a character of the result that code
// page 936 cannot write is replaced by the character it was made from (or, when OpenCC
// changed a piece's number of characters, the whole piece stays as it was); a piece that
// is not valid code page 936 is converted by ConvertScript's table. The mark bytes of an
// exchange (exchange_marks.h) change nothing of the conversion: they are taken out and put
// back before the same characters. Not for use by two threads at once.
class PhraseConverter {
 public:
  // The converter of `mode` (kToSimplified or kToTraditional); the error names the
  // configuration and OpenCC's reason (for example when its data files are not installed).
  static Result<std::unique_ptr<PhraseConverter>> Open(int mode);
  ~PhraseConverter();
  PhraseConverter(const PhraseConverter&) = delete;
  PhraseConverter& operator=(const PhraseConverter&) = delete;

  GbkText Convert(std::string_view html) const;

 private:
  PhraseConverter(void* handle, int mode) : handle_(handle), mode_(mode) {}
  // The UTF-8 text `utf8` converted by OpenCC.
  std::string ConvertUtf8(std::string_view utf8) const;
  // One text piece converted on its own.
  GbkText ConvertPiece(std::string_view gbk) const;

  void* handle_;  // opencc_t
  int mode_;
};

}  // namespace qinghe
