// qinghe-cli convert: script conversion of one article.
#include <iostream>

#include "base/gbk_text.h"
#include "cli/commands.h"
#include "engine/script_convert.h"
#include "fileio/file_io.h"

namespace qinghe::cli {

// Parses the options, reads the whole file or standard input, decodes it, converts its text,
// encodes it back as the decoding found it or as asked, and writes the bytes to standard output;
// usage errors return 2, every other failure 1.
int RunConvert(const Args& args) {
  constexpr std::string_view kCommand = "convert";
  int mode = 0;
  EncodingOptions encodings;
  std::string file = "-";
  bool have_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value =
        arg == "--mode" || arg == "--input-encoding" || arg == "--output-encoding";
    // The value is taken from the next argument and i moves past it, so a value such as "-" is
    // never read as a file.
    if (takes_value && i + 1 < args.size()) {
      const std::string& value = args[++i];
      // Any value other than 3 or 4 becomes -1 and is refused after the loop, so that "--mode 5"
      // and a missing --mode give the same message.
      if (arg == "--mode") mode = value == "3" ? kToSimplified : value == "4" ? kToTraditional : -1;
      if ((arg == "--input-encoding" && !ParseEncoding(value, true, encodings.input)) ||
          (arg == "--output-encoding" && !ParseEncoding(value, false, encodings.output))) {
        return UsageError(kCommand, "unknown encoding '" + value + "'");
      }
    } else if (takes_value) {
      return UsageError(kCommand, arg + " needs a value");
    } else if (arg == "--replace-invalid") {
      encodings.replace_invalid = true;
    } else if (!have_file && (arg == "-" || arg.rfind("-", 0) != 0)) {
      file = arg;
      have_file = true;
    } else {
      return UsageError(kCommand, "unexpected argument '" + arg + "'");
    }
  }
  if (mode != kToSimplified && mode != kToTraditional) {
    return UsageError(kCommand,
                      "--mode must be 3 (traditional to simplified) or 4 (simplified to "
                      "traditional)");
  }
  Result<std::string> bytes = ReadWholeFile(file);
  if (!bytes.ok()) {
    ReportError(kCommand, bytes.status());
    return 1;
  }
  // The name used in decoding and encoding errors and in the replacement note.
  const std::string name = file == "-" ? "standard input" : file;
  Result<Article> article = DecodeArticle(std::move(bytes).value(), encodings);
  if (!article.ok()) {
    ReportError(kCommand, article.status().WithContext(name));
    return 1;
  }
  const Result<std::string> out =
      EncodeArticle(ConvertScript(article->text, mode), *article, encodings);
  if (!out.ok()) {
    ReportError(kCommand, out.status().WithContext(name));
    return 1;
  }
  // The note goes to standard error only after encoding succeeded and before the output is
  // written.
  if (const std::string note = ReplacementNote(*article); !note.empty()) {
    std::cerr << EscapeControls(name) << ": " << note << "\n";
  }
  // A failed write, such as to a full device, is reported with the cause and status 1.
  if (Status written = WriteStandardOutput(*out); !written.ok()) {
    ReportError(kCommand, written);
    return 1;
  }
  return 0;
}

}  // namespace qinghe::cli
