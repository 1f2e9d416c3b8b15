// qinghe-cli rewrite: the window's rewrite on files and folders, through the same session.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <set>

#include "commands.h"
#include "database.h"
#include "file_io.h"
#include "rewrite_session.h"

namespace qinghe::cli {
namespace {

constexpr std::string_view kCommand = "rewrite";

struct RewriteArgs {
  std::string db;
  bool traditional = false, reverse = false, to_traditional = false, shuffle = false;
  std::optional<std::uint32_t> seed;
  std::string out_dir;
  Encoding input = Encoding::kGbk, output = Encoding::kGbk;
  std::vector<std::string> files;
};

// The options of the window, given once on the command line.
class FileHost final : public RewriteHost {
 public:
  FileHost(const RewriteArgs& args, GbkText article) : args_(args), article_(std::move(article)) {}
  bool SimplifiedChecked() override { return !args_.traditional; }
  bool TraditionalChecked() override { return args_.traditional; }
  int ModeSelection() override { return 0; }
  bool ReverseParagraphs() override { return args_.reverse; }
  bool OutputTraditional() override { return args_.to_traditional; }
  bool ShuffleSentences() override { return args_.shuffle; }
  GbkText ReadArticle() override { return article_; }

 private:
  const RewriteArgs& args_;
  GbkText article_;
};

// Line breaks of a file written on Linux (LF only, no CR anywhere) as CR LF.
GbkText WithCrLf(GbkText text) {
  if (text.find('\r') != GbkText::npos || text.find('\n') == GbkText::npos) return text;
  GbkText out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::optional<RewriteArgs> Parse(const Args& args, int& status) {
  RewriteArgs parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg == "-" || arg.rfind("-", 0) != 0) {
      parsed.files.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--traditional") {
      parsed.traditional = true;
    } else if (arg == "--reverse") {
      parsed.reverse = true;
    } else if (arg == "--to-traditional") {
      parsed.to_traditional = true;
    } else if (arg == "--shuffle") {
      parsed.shuffle = true;
    } else if (arg == "--db" || arg == "-o" || arg == "--seed" || arg == "--input-encoding" ||
               arg == "--output-encoding") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        status = UsageError(kCommand, arg + " needs a value");
        return std::nullopt;
      }
      const std::string& v = args[++i];
      if (arg == "--db") parsed.db = v;
      if (arg == "-o") parsed.out_dir = v;
      if (arg == "--seed") {
        std::uint32_t seed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
        if (ec != std::errc() || end != v.data() + v.size()) {
          status = UsageError(kCommand, "--seed takes a whole number from 0 to 4294967295");
          return std::nullopt;
        }
        parsed.seed = seed;
      }
      if ((arg == "--input-encoding" && !ParseEncoding(v, true, parsed.input)) ||
          (arg == "--output-encoding" && !ParseEncoding(v, false, parsed.output))) {
        status = UsageError(
            kCommand,
            arg + " takes " + (arg == "--input-encoding" ? "utf-8, gbk or auto" : "utf-8 or gbk"));
        return std::nullopt;
      }
    } else {
      status = UsageError(kCommand, "unknown option '" + arg + "'");
      return std::nullopt;
    }
  }
  if (parsed.files.empty()) parsed.files.push_back("-");
  if (parsed.files.size() > 1 && parsed.out_dir.empty()) {
    status = UsageError(kCommand, "several files need -o DIR");
    return std::nullopt;
  }
  if (parsed.db.empty()) parsed.db = ProgramDirectory() + "/" + kDatabaseFileName;
  return parsed;
}

// Rewrites one input and writes its result; the error of whatever failed.
Status RewriteOne(RewriteSession& session, const RewriteArgs& options, const std::string& file,
                  const std::string& target, bool& told_utf8) {
  Result<std::string> bytes = ReadWholeFile(file);
  if (!bytes.ok()) return bytes.status();
  bool utf8 = false;
  GbkText article = WithCrLf(DecodeArticle(*bytes, options.input, utf8));
  if (utf8 && options.input == Encoding::kAuto && !told_utf8) {
    std::cerr << "qinghe-cli rewrite: " << EscapeControls(file)
              << ": read as UTF-8 (valid UTF-8 that is not plain ASCII)\n";
    told_utf8 = true;
  }
  FileHost host(options, std::move(article));
  Result<GbkText> result = session.Rewrite(host);
  if (!result.ok()) return result.status().WithContext(file);
  const std::string out = EncodeArticle(*result, options.output);
  if (target.empty()) {
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::cout.flush();
    if (!std::cout) return {ErrorCode::kIoError, "standard output: write error"};
    return {};
  }
  return WriteFileAtomically(target, out, /*overwrite=*/true);
}

}  // namespace

int RunRewrite(const Args& args) {
  int status = 0;
  const std::optional<RewriteArgs> parsed = Parse(args, status);
  if (!parsed) return status;
  const RewriteArgs& options = *parsed;

  if (!options.out_dir.empty()) {
    if (Status made = MakeDirectories(options.out_dir); !made.ok()) {
      ReportError(kCommand, made);
      return 1;
    }
  }
  Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(options.db);
  if (!session.ok()) {
    ReportError(kCommand, session.status().WithContext("cannot open the word database"));
    return 1;
  }
  if (options.seed) {
    const std::uint32_t seed = *options.seed;
    SetTickSource([seed] { return seed; });
  }

  const bool batch = !options.out_dir.empty();
  std::set<std::string> written;
  bool told_utf8 = false;
  int failed = 0;
  const std::size_t total = options.files.size();
  for (std::size_t n = 0; n < total; ++n) {
    const std::string& file = options.files[n];
    const std::string name =
        file == "-" ? "stdin.html" : std::filesystem::path(file).filename().string();
    if (batch) std::cerr << "[" << n + 1 << "/" << total << "] " << EscapeControls(file) << "\n";
    std::string target;
    if (batch) {
      if (!written.insert(name).second) {
        ReportError(kCommand, {ErrorCode::kInvalid,
                               file + ": another input already wrote " + name + "; skipped"});
        ++failed;
        continue;
      }
      target = (std::filesystem::path(options.out_dir) / name).string();
    }
    Status done;
    try {
      done = RewriteOne(**session, options, file, target, told_utf8);
    } catch (const std::bad_alloc&) {
      done = Status(ErrorCode::kOutOfMemory, file + ": out of memory");
    }
    if (!done.ok()) {
      ReportError(kCommand, done);
      ++failed;
    }
  }
  if (failed > 0 && batch) {
    std::cerr << "qinghe-cli rewrite: " << failed << " of " << total << " files failed\n";
  }
  return failed > 0 ? 1 : 0;
}

}  // namespace qinghe::cli
