/*
 * Turns an article file's bytes into an Article and its changed text back into bytes.
 * DecodeArticle settles the input encoding, either detected or named and adjusted by a byte order
 * mark, and lets output default to it. For code page 936 in and out it keeps the bytes as they are
 * and records how many FE FE pairs they hold. EncodeArticle must get that same Article, because it
 * compares the changed text's pair count with the recorded one. Both functions add to the
 * replacement counts that ReplacementNote reports.
 */
#include "session/article_codec.h"

namespace qinghe {
namespace {

// How often the bytes FE FE stand in `text` (FE FE FE counts twice).
std::size_t CountFePairs(std::string_view text) {
  std::size_t count = 0;
  // Searching again from at + 1 counts overlapping pairs: FE FE FE is found at offsets 0 and 1,
  // giving 2.
  for (std::size_t at = text.find("\xFE\xFE"); at != std::string_view::npos;
       at = text.find("\xFE\xFE", at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

Result<Article> DecodeArticle(std::string bytes, const EncodingOptions& options) {
  Article article;
  if (options.input) {
    article.input = *options.input;
    const bool utf16 =
        article.input == TextEncoding::kUtf16Le || article.input == TextEncoding::kUtf16Be;
    // A named UTF-16 encoding yields to the byte order mark, so a file named as little-endian that
    // starts FE FF is read big-endian.
    if (utf16 && bytes.starts_with("\xFE\xFF")) article.input = TextEncoding::kUtf16Be;
    if (utf16 && bytes.starts_with("\xFF\xFE")) article.input = TextEncoding::kUtf16Le;
    if (article.input == TextEncoding::kUtf8 && bytes.starts_with("\xEF\xBB\xBF")) {
      // Output defaults to input below, so a UTF-8 file read with its mark is written with it
      // again.
      article.input = TextEncoding::kUtf8WithBom;
    }
    // UTF-16 is left whole, because its ordinary characters hold zero bytes ('A' is 41 00 in
    // little-endian).
    if (!utf16) {
      const std::size_t zero = bytes.find('\0');  // the text ends before a zero byte
      if (zero != std::string::npos) bytes.resize(zero);
    }
  } else {
    const Result<TextEncoding> detected = DetectEncoding(bytes);
    if (!detected.ok()) return detected.status();
    article.input = *detected;
  }
  // The default is the input encoding as adjusted above, so a BOM-adjusted input carries its
  // adjustment to the output.
  article.output = options.output.value_or(article.input);
  if (article.input == TextEncoding::kGbk && article.output == TextEncoding::kGbk) {
    // EncodeArticle compares the changed text's count with this one to see whether escapes were
    // added.
    article.input_fe_pairs = CountFePairs(bytes);
    article.text = std::move(bytes);
    return article;
  }
  Result<std::string> text =
      DecodeText(bytes, article.input, options.replace_invalid ? &article.replaced_input : nullptr);
  if (!text.ok()) {
    // Keeps the error's code and adds a hint to its message.
    return Status(text.status().code(),
                  text.status().message() + " (--replace-invalid replaces such bytes with U+FFFD)");
  }
  article.text = std::move(text).value();
  return article;
}

Result<std::string> EncodeArticle(GbkText text, Article& article, const EncodingOptions& options) {
  if (article.input == TextEncoding::kGbk && article.output == TextEncoding::kGbk) {
    const std::size_t fe_pairs = CountFePairs(text);
    // An unchanged count returns the changed bytes as they are, with no conversion.
    if (fe_pairs == article.input_fe_pairs) return text;
    // A file without pairs of its own falls through to EncodeText. One with pairs fails, because
    // added escapes cannot be told from its own bytes.
    if (article.input_fe_pairs > 0) {
      return Status(ErrorCode::kInvalid,
                    "characters outside code page 936 were added to a code page 936 article that "
                    "holds the bytes FE FE itself (use --output-encoding utf-8)");
    }
  }
  Result<std::string> bytes = EncodeText(
      text, article.output, options.replace_invalid ? &article.replaced_output : nullptr);
  // The hint is added only when the output is code page 936.
  if (!bytes.ok() && article.output == TextEncoding::kGbk) {
    return Status(bytes.status().code(),
                  bytes.status().message() +
                      " (use --output-encoding utf-8, or --replace-invalid to write it as &#N;)");
  }
  return bytes;
}

std::string ReplacementNote(const Article& article) {
  std::string note;
  // With replaced_input 1 and replaced_output 3 the note reads "1 invalid character of the input
  // replaced by U+FFFD; 3 characters that … cannot write written as &#N;". With both counts at 0
  // it stays empty.
  if (article.replaced_input > 0) {
    note = std::to_string(article.replaced_input) + " invalid " +
           (article.replaced_input == 1 ? "character" : "characters") +
           " of the input replaced by U+FFFD";
  }
  if (article.replaced_output > 0) {
    if (!note.empty()) note += "; ";
    note += std::to_string(article.replaced_output) +
            (article.replaced_output == 1 ? " character" : " characters") + " that " +
            EncodingName(article.output) + " cannot write written as &#N;";
  }
  return note;
}

}  // namespace qinghe
