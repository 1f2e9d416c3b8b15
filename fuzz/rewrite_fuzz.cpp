// The whole rewrite of any article with any options, through a rewrite session on a
// database of the shipped word list: it succeeds, and with a fixed seed it gives the same
// result every time.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "codepage/cp936.h"
#include "engine/rewrite_options.h"
#include "fuzz/fuzz_check.h"
#include "session/rewrite_session.h"
#include "store/database.h"
#include "store/database_file.h"

namespace {

using namespace qinghe;

// The options of a rewrite from the bits of one byte: 1 the traditional script, 2 the
// paragraphs' reversal, 4 traditional output, 8 the shuffle, 32 the careful mode.
RewriteOptions OptionsOf(std::uint8_t bits) {
  RewriteOptions options;
  options.script = (bits & 1) ? ArticleScript::kTraditional : ArticleScript::kSimplified;
  options.mode = (bits & 32) ? kCarefulMode : kNormalMode;
  options.reverse_paragraphs = bits & 2;
  options.output_traditional = bits & 4;
  options.shuffle_sentences = bits & 8;
  return options;
}

const std::string& DatabasePath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("qinghe-fuzz-rewrite-" + std::to_string(::getpid()) + ".mdb"))
                                      .string();
  return path;
}

// A session on a database of assets/synonyms.txt, made once in a temporary file that goes
// when the process ends.
RewriteSession& Session() {
  static const std::unique_ptr<RewriteSession> session = [] {
    std::vector<StoredWordPair> pairs;
    std::ifstream list(QINGHE_SOURCE_DIR "/assets/synonyms.txt");
    for (std::string line; std::getline(list, line);) {
      const std::size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      const auto a = Utf8ToGbk(line.substr(0, tab)), b = Utf8ToGbk(line.substr(tab + 1));
      if (a && b) pairs.emplace_back(Unscramble(*a), Unscramble(*b));  // XOR scrambles too
    }
    Result<ByteSeq> image = BuildDatabaseImage(pairs, kDatabasePassword);
    QINGHE_FUZZ_CHECK(image.ok() && pairs.size() > 1000);
    std::ofstream(DatabasePath(), std::ios::binary) << *image;
    std::atexit([] { std::filesystem::remove(DatabasePath()); });
    Result<std::unique_ptr<RewriteSession>> opened = RewriteSession::Open(DatabasePath());
    QINGHE_FUZZ_CHECK(opened.ok());
    return std::move(opened).value();
  }();
  return *session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  RewriteSession& session = Session();
  const GbkText article =
      BytesToText(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const RewriteOptions options = OptionsOf(data[0]);
  SetTickSource([] { return 20261213u; });
  OptionsHost host(options, article);
  const Result<GbkText> first = session.Rewrite(host);
  QINGHE_FUZZ_CHECK(first.ok());
  RestartRandomSequence();
  OptionsHost again(options, article);
  const Result<GbkText> second = session.Rewrite(again);
  QINGHE_FUZZ_CHECK(second.ok() && *second == *first);
  return 0;
}
