// qinghe-cli convert: script conversion of one article.
#include "commands.h"
#include "file_io.h"
#include "gbk_text.h"
#include "script_convert.h"

namespace qinghe::cli {

int RunConvert(const Args& args) {
  constexpr std::string_view kCommand = "convert";
  int mode = 0;
  Encoding input = Encoding::kGbk, output = Encoding::kGbk;
  std::string file = "-";
  bool have_file = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takes_value =
        arg == "--mode" || arg == "--input-encoding" || arg == "--output-encoding";
    if (takes_value && i + 1 < args.size()) {
      const std::string& value = args[++i];
      if (arg == "--mode") mode = value == "3" ? 3 : value == "4" ? 4 : -1;
      if ((arg == "--input-encoding" && !ParseEncoding(value, true, input)) ||
          (arg == "--output-encoding" && !ParseEncoding(value, false, output))) {
        return UsageError(kCommand, "unknown encoding '" + value + "'");
      }
    } else if (takes_value) {
      return UsageError(kCommand, arg + " needs a value");
    } else if (!have_file && (arg == "-" || arg.rfind("-", 0) != 0)) {
      file = arg;
      have_file = true;
    } else {
      return UsageError(kCommand, "unexpected argument '" + arg + "'");
    }
  }
  if (mode != 3 && mode != 4) {
    return UsageError(kCommand,
                      "--mode must be 3 (traditional to simplified) or 4 (simplified to "
                      "traditional)");
  }
  Result<std::string> bytes = ReadWholeFile(file);
  if (!bytes.ok()) {
    ReportError(kCommand, bytes.status());
    return 1;
  }
  bool utf8 = false;
  const std::string out = EncodeArticle(
      ConvertScript(DecodeArticle(std::move(bytes).value(), input, utf8), mode), output);
  if (Status written = WriteStandardOutput(out); !written.ok()) {
    ReportError(kCommand, written);
    return 1;
  }
  return 0;
}

}  // namespace qinghe::cli
