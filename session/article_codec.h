// An article file's bytes as the engine's text and back, in the file's own encoding: what
// the command-line tool and the window's batches read and write.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/gbk_text.h"
#include "base/status.h"
#include "codepage/text_encoding.h"

namespace qinghe {

// How article files are read and written: the input's encoding (nothing: detected in each
// file, DetectEncoding), the output's (nothing: the input's), and whether bytes that are not
// valid in the input, and characters that the output cannot write, are replaced (and
// counted) instead of failing the file.
struct EncodingOptions {
  std::optional<TextEncoding> input;
  std::optional<TextEncoding> output;
  bool replace_invalid = false;
};

// An article of a file: its carried text (text_encoding.h), the encodings it was read in and
// is to be written in, and how many invalid characters were replaced so far.
struct Article {
  GbkText text;
  TextEncoding input = TextEncoding::kGbk;
  TextEncoding output = TextEncoding::kGbk;
  std::size_t replaced_input = 0;
  std::size_t replaced_output = 0;
  // Code page 936 in and out: how often the file's bytes hold FE FE, with which every escape
  // begins (none in ordinary text).
  std::size_t input_fe_pairs = 0;
};

// The article of file bytes. Code page 936 in and out passes the bytes as they are (no
// copy); anything else is converted, failing on invalid input with its byte offset unless
// `options` replace it. With a named input encoding the text ends before the first zero byte
// (for UTF-16: zero character), as the engine's texts do; detection refuses such a file.
Result<Article> DecodeArticle(std::string bytes, const EncodingOptions& options);
// The bytes to write for `text`, the result of `article`'s text: in its output encoding,
// failing on a character that encoding cannot write unless `options` replace it (counted in
// `article`). Code page 936 in and out passes the bytes as they are unless the change brought
// in escapes (a replacement list's characters outside code page 936): into a file without
// FE FE these are written as code page 936 can; beside FE FE bytes of the file itself, which
// they cannot be told from, they fail.
Result<std::string> EncodeArticle(GbkText text, Article& article, const EncodingOptions& options);
// The line about replaced characters of `article` ("3 invalid bytes of the input replaced
// by U+FFFD; 1 character written as &#N;"), or empty when none was.
std::string ReplacementNote(const Article& article);

}  // namespace qinghe
