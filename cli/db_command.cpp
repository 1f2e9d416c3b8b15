// qinghe-cli db build: a word database from a UTF-8 list of synonym pairs and of the careful
// mode's rules.
#include <filesystem>
#include <iostream>
#include <string_view>
#include <unordered_set>

#include "base/scramble.h"
#include "cli/commands.h"
#include "codepage/cp936.h"
#include "engine/careful_rules.h"
#include "engine/protected_words.h"
#include "fileio/file_io.h"
#include "store/database.h"
#include "store/database_file.h"

namespace qinghe::cli {
namespace {

constexpr std::string_view kCommand = "db build";
constexpr std::string_view kName = "qinghe-cli db build: ";

struct Options {
  std::string list, out;
  bool force = false, keep_replacements = false;
};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "0x1F" for the byte 0x1F.
std::string HexByte(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// The code page 936 bytes of one word of the list, or nothing with `error` set. A word may
// not hold a zero byte or the scrambling key (its stored form would end there), nor the
// byte that holds protected places (it would match across one).
std::optional<GbkText> ConvertWord(std::string_view word, std::string& error) {
  if (word.empty()) {
    error = "empty word";
    return std::nullopt;
  }
  std::optional<GbkText> gbk = Utf8ToGbk(word);
  if (!gbk) {
    error = "'" + std::string(word) + "' cannot be written in code page 936";
  } else if (gbk->find('\0') != std::string::npos ||
             gbk->find(static_cast<char>(kScrambleKey)) != std::string::npos) {
    error = "'" + std::string(word) + "' contains a zero byte or the scrambling key " +
            HexByte(kScrambleKey);
    gbk.reset();
  } else if (gbk->find(kProtectedPlaceholder) != std::string::npos) {
    error = "'" + std::string(word) + "' contains the byte " +
            HexByte(static_cast<unsigned char>(kProtectedPlaceholder)) +
            ", which holds protected places";
    gbk.reset();
  }
  return gbk;
}

// Splits one line into its two words: at the first tab, or at the first comma when the
// line has no tab. Nothing, with `error` set, for a line that is not such a pair.
std::optional<std::pair<GbkText, GbkText>> ParsePair(std::string_view line, std::string& error) {
  const std::size_t tab = line.find('\t');
  const std::size_t split = tab != std::string_view::npos ? tab : line.find(',');
  if (split == std::string_view::npos) {
    error = "expected two words separated by a tab or a comma";
    return std::nullopt;
  }
  const std::string_view first = TrimBlanks(line.substr(0, split));
  const std::string_view second = TrimBlanks(line.substr(split + 1));
  if (tab != std::string_view::npos && second.find('\t') != std::string_view::npos) {
    error = "more than two words";
    return std::nullopt;
  }
  std::optional<GbkText> a = ConvertWord(first, error);
  if (!a) return std::nullopt;
  std::optional<GbkText> b = ConvertWord(second, error);
  if (!b) return std::nullopt;
  return std::make_pair(std::move(*a), std::move(*b));
}

// The stored row of a rule line: "@rule", the word, its candidates separated by '|' and
// the conditions (careful_rules.h) separated by tabs; or "@keep" and a term kept whole.
// Nothing, with `error` set, for a line that is not such a rule.
std::optional<StoredRule> ParseRule(std::string_view line, std::string& error) {
  std::vector<std::string_view> fields;
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
    fields.push_back(TrimBlanks(line.substr(0, tab)));
    line.remove_prefix(tab + 1);
  }
  fields.push_back(TrimBlanks(line));
  const bool keep = fields[0] == "@keep";
  if (keep ? fields.size() != 2 : fields[0] != "@rule" || fields.size() < 3 || fields.size() > 4) {
    error = "expected '@rule<TAB>word<TAB>candidates[<TAB>conditions]' or '@keep<TAB>term'";
    return std::nullopt;
  }
  std::optional<GbkText> word = ConvertWord(fields[1], error);
  if (!word) return std::nullopt;
  GbkText candidates;
  if (!keep) {
    std::string_view rest = fields[2];
    while (!rest.empty() || candidates.empty()) {
      const std::size_t bar = rest.find('|');
      std::optional<GbkText> candidate = ConvertWord(TrimBlanks(rest.substr(0, bar)), error);
      if (!candidate) return std::nullopt;
      candidates += (candidates.empty() ? "" : "|") + *candidate;
      rest.remove_prefix(bar == std::string_view::npos ? rest.size() : bar + 1);
    }
  }
  std::optional<GbkText> conditions = GbkText();
  if (fields.size() == 4 && !fields[3].empty()) conditions = ConvertWord(fields[3], error);
  if (!conditions) return std::nullopt;
  if (const Result<CarefulRule> rule = ParseCarefulRule(*word, candidates, *conditions);
      !rule.ok()) {
    error = GbkToUtf8Lossy(rule.status().message());
    return std::nullopt;
  }
  return StoredRule{Unscramble(*word), Unscramble(candidates), Unscramble(*conditions)};
}

// Reads the pairs of the list in file order, leaving out repeated and reversed pairs
// (counted in `dropped`), and the rules in file order. Each bad line is reported on
// standard error; false if any.
bool ReadPairs(const std::string& name, std::string_view text, std::vector<StoredWordPair>& pairs,
               std::vector<StoredRule>& rules, int& dropped) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Each pair as a, a zero byte, b (words hold no zero byte).
  std::unordered_set<std::string> seen;
  const auto key = [](const GbkText& first, const GbkText& second) {
    return first + '\0' + second;
  };
  bool ok = true;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!IsValidUtf8(line)) {
      // A list in another encoding fails on nearly every line: one line says it.
      std::cerr << kName << EscapeControls(name) << ": line " << number
                << " is not UTF-8 (save the list as UTF-8)\n";
      return false;
    }
    if (TrimBlanks(line).empty() || line.starts_with('#')) continue;
    std::string error;
    if (line.starts_with('@')) {
      if (std::optional<StoredRule> rule = ParseRule(line, error)) {
        rules.push_back(std::move(*rule));
        continue;
      }
      std::cerr << kName << EscapeControls(name) << ":" << number << ": " << EscapeControls(error)
                << "\n";
      ok = false;
      continue;
    }
    std::optional<std::pair<GbkText, GbkText>> pair = ParsePair(line, error);
    if (!pair) {
      std::cerr << kName << EscapeControls(name) << ":" << number << ": " << EscapeControls(error)
                << "\n";
      ok = false;
      continue;
    }
    if (seen.count(key(pair->second, pair->first)) ||
        !seen.insert(key(pair->first, pair->second)).second) {
      ++dropped;
      continue;
    }
    pairs.emplace_back(Unscramble(pair->first), Unscramble(pair->second));
  }
  return ok;
}

// The options, or nothing after a usage error has been reported.
std::optional<Options> ParseOptions(const Args& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if ((arg == "--synonyms" || arg == "--out") && i + 1 < args.size()) {
      (arg == "--out" ? options.out : options.list) = args[++i];
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--keep-replacements") {
      options.keep_replacements = true;
    } else {
      UsageError(kCommand, "unexpected argument '" + arg + "'");
      return std::nullopt;
    }
  }
  if (options.list.empty() || options.out.empty()) {
    UsageError(kCommand, "needs --synonyms LIST and --out PATH");
    return std::nullopt;
  }
  return options;
}

}  // namespace

int RunDbBuild(const Args& args) {
  const std::optional<Options> parsed = ParseOptions(args);
  if (!parsed) return 2;
  const Options& options = *parsed;
  std::error_code ec;
  const bool exists = std::filesystem::exists(options.out, ec);
  if (exists && !options.force && !options.keep_replacements) {
    ReportError(kCommand, {ErrorCode::kInvalid,
                           options.out + ": exists (use --force or --keep-replacements to "
                                         "replace it)"});
    return 1;
  }
  const Result<std::string> text = ReadWholeFile(options.list);
  if (!text.ok()) {
    ReportError(kCommand, text.status());
    return 1;
  }
  std::vector<StoredWordPair> pairs;
  std::vector<StoredRule> rules;
  int dropped = 0;
  if (!ReadPairs(options.list, *text, pairs, rules, dropped)) return 1;

  // Temporary files of a build that was killed while it wrote.
  RemoveStaleTemporaryFiles(options.out);
  const bool replace = options.force || options.keep_replacements;
  const Status status = ReplaceDatabaseFile(
      options.out, pairs, kDatabasePassword, options.keep_replacements,
      [&](const ByteSeq& image) { return WriteFileAtomically(options.out, image, replace); },
      rules);
  if (!status.ok()) {
    ReportError(kCommand, status);
    return 1;
  }
  std::cerr << kName << EscapeControls(options.out) << ": " << pairs.size() << " pairs";
  if (!rules.empty()) std::cerr << ", " << rules.size() << " rules";
  if (dropped > 0) std::cerr << ", " << dropped << " repeated or reversed pairs dropped";
  if (exists && options.keep_replacements)
    std::cerr << ", replacement list and protected words kept";
  std::cerr << "\n";
  return 0;
}

}  // namespace qinghe::cli
