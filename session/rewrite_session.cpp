/*
 * Keeps one open word database and supplies the rewrite with its words: the synonym pairs, the
 * careful-mode rules of table "jz", and the protected words. Each list is read on first use and
 * kept together with a stamp of the database file and its "-wal" file, so a change to either on
 * disk makes the next request read the list again. PrepareWords collects these lists before a
 * rewrite and builds the ProtectedWords set and, for careful mode, the CarefulExchanger; both are
 * reset whenever a list they were built from may have changed. Rewrite runs the host-driven
 * stages, exchanges words in the middle stage and, when given a report, records figures, marked
 * places and similarity to the article.
 */
#include "session/rewrite_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/tables.h"
#include "engine/exchange_marks.h"
#include "engine/script_convert.h"
#include "session/pair_cache.h"

namespace qinghe {
namespace {

constexpr std::string_view kRulesTable = "jz";

// The file's device and inode, then (with `times`) its size and the times of last change
// of its data and of its inode (which no program can set back); "-" when it does not exist.
std::string FileStamp(const std::string& path, bool times = true) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "-";
  // Device and inode identify the file itself, so another file moved into the same path gets
  // another stamp even when its size and times are equal.
  std::string stamp = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  if (!times) return stamp;
  // The inode change time moves on any write or chmod, so a file whose modification time was put
  // back still stamps differently.
  return stamp + ":" + std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) +
         "." + std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) +
         "." + std::to_string(info.st_ctim.tv_nsec);
}

// Passes every question on to another host; the hosts below derive from it to take note
// of some of the answers.
class ForwardingHost : public RewriteHost {
 public:
  // Only a reference is held; the wrapped host must outlive this one.
  explicit ForwardingHost(RewriteHost& host) : host_(host) {}
  bool SimplifiedChecked() override { return host_.SimplifiedChecked(); }
  bool TraditionalChecked() override { return host_.TraditionalChecked(); }
  int ModeSelection() override { return host_.ModeSelection(); }
  bool ReverseParagraphs() override { return host_.ReverseParagraphs(); }
  bool OutputTraditional() override { return host_.OutputTraditional(); }
  bool ShuffleSentences() override { return host_.ShuffleSentences(); }
  GbkText ReadArticle() override { return host_.ReadArticle(); }

 protected:
  RewriteHost& host_;
};

// Forwards every question to the caller's host and keeps the article it gives.
class ArticleKeeper final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  GbkText ReadArticle() override {
    article = host_.ReadArticle();
    return article;
  }

  GbkText article;
};

}  // namespace

std::string FiguresText(const ExchangeReport& report) {
  char share[32];
  // ChangedShare is a fraction; 0.1234 prints as "12.3".
  std::snprintf(share, sizeof share, "%.1f", report.stats.ChangedShare() * 100.0);
  return "替换 " + std::to_string(report.stats.replacements) + " 处 · 改动 " + share +
         "% · 相似度 " + std::to_string(report.similarity.Percent()) + "%";
}

Result<std::unique_ptr<RewriteSession>> RewriteSession::Open(const std::string& path) {
  std::unique_ptr<RewriteSession> session(new RewriteSession(path));
  // The identity is taken before and after connecting; only if it is the same both times is
  // opened_file_ set. Otherwise it stays empty and Pairs never uses the cache.
  const std::string before = FileStamp(path, false);
  if (Status status = session->connection_.ConnectDatabase(path, kDatabasePassword); !status.ok()) {
    return status;
  }
  if (FileStamp(path, false) == before) session->opened_file_ = before;
  session->cursor_.AttachCursor(session->connection_);
  return session;
}

std::string RewriteSession::Stamp() const {
  // A missing "-wal" file stamps as "-", so both creating and deleting it change the stamp.
  return FileStamp(path_) + "|" + FileStamp(path_ + "-wal");
}

Result<const std::vector<SynonymPair>*> RewriteSession::Pairs() {
  const std::string stamp = Stamp();
  if (pairs_stamp_.empty() || stamp != pairs_stamp_) {
    // Cleared first, so a failed read below leaves it empty and the next call reads again.
    pairs_stamp_.clear();
    // careful_ was built from the old pairs.
    careful_.reset();
    // The prepared copy is used only while the path names the file that the connection
    // reads: once another file has taken its place, the pairs read are not that file's.
    const bool same_file =
        !opened_file_.empty() && stamp.starts_with(opened_file_ + ":") && !stamp.starts_with('-');
    const std::string cache = same_file ? PairCachePath() : std::string();
    std::optional<std::vector<SynonymPair>> cached;
    // The full stamp is used as the key, so any change in size, times or the wal file misses the
    // cache.
    if (!cache.empty()) cached = LoadCachedPairs(cache, stamp);
    if (cached) {
      pairs_ = std::move(*cached);
    } else {
      Result<std::vector<SynonymPair>> pairs = cursor_.ReadWordPairs();
      if (!pairs.ok()) {
        // Clearing pairs_ keeps pairs from an older stamp from being used after a failure.
        pairs_.clear();
        return pairs.status();
      }
      pairs_ = std::move(pairs).value();
      // Short lists are not stored, so they never replace the cached copy of a large list.
      if (!cache.empty() && pairs_.size() >= kCachedPairsAtLeast) {
        StoreCachedPairs(cache, stamp, pairs_);
      }
    }
    pairs_stamp_ = stamp;
  }
  return &pairs_;
}

Result<const std::vector<CarefulRule>*> RewriteSession::Rules() {
  const std::string stamp = Stamp();
  if (rules_stamp_.empty() || stamp != rules_stamp_) {
    rules_stamp_.clear();
    careful_.reset();
    rules_.clear();
    // The cursor may still have another table open.
    cursor_.CloseTable();
    if (cursor_.OpenTable(kRulesTable)) {
      const int count = cursor_.RecordCount();
      cursor_.MoveToFirst();
      // Rows are numbered from 1; the first missing number ends the loop and keeps the rules read
      // up to that point.
      for (int i = 1; i <= count; ++i) {
        // Rows are looked up by number, as the pairs of "ck" are.
        if (!cursor_.FindRecord("no=" + std::to_string(i))) break;
        Result<CarefulRule> rule =
            ParseCarefulRule(Unscramble(cursor_.ReadText(tables::kProtectedWord)),
                             Unscramble(cursor_.ReadText("b")), Unscramble(cursor_.ReadText("c")));
        if (!rule.ok()) {
          cursor_.CloseTable();
          rules_.clear();
          // rules_ is cleared and rules_stamp_ stays empty, so the next call reads the table
          // again.
          return rule.status().WithContext(path_ + ": table jz, no=" + std::to_string(i));
        }
        rules_.push_back(std::move(rule).value());
      }
      cursor_.CloseTable();
    } else if (cursor_.LastStatus().code() != ErrorCode::kNotFound) {
      return cursor_.LastStatus();
    }
    rules_stamp_ = stamp;
  }
  return &rules_;
}

Result<const std::vector<GbkText>*> RewriteSession::StoredProtectedWords() {
  const std::string stamp = Stamp();
  if (protected_stamp_.empty() || stamp != protected_stamp_) {
    protected_stamp_.clear();
    protected_.reset();
    careful_.reset();
    stored_protected_.clear();
    cursor_.CloseTable();
    if (cursor_.OpenTable(tables::kProtectedWords)) {
      const int count = cursor_.RecordCount();
      cursor_.MoveToFirst();
      // Rows are walked in cursor order; empty words are skipped.
      for (int i = 0; i < count; ++i, cursor_.MoveToNext()) {
        GbkText word = cursor_.ReadText(tables::kProtectedWord);
        if (!word.empty()) stored_protected_.push_back(std::move(word));
      }
      cursor_.CloseTable();
    } else if (cursor_.LastStatus().code() != ErrorCode::kNotFound) {
      return cursor_.LastStatus();
    }
    protected_stamp_ = stamp;
  }
  return &stored_protected_;
}

// Clears the cached and derived lists first, so the next read goes back to the table. The table is
// then rewritten whole inside RunAsOne: rows are deleted from the first until none remain, then
// each non-empty word is added, and any failing step returns the cursor's status at once.
Status RewriteSession::StoreProtectedWords(const std::vector<GbkText>& words) {
  protected_stamp_.clear();
  protected_.reset();
  careful_.reset();
  cursor_.CloseTable();
  Status status = connection_.RunAsOne([&]() -> Status {
    if (!cursor_.OpenTable(tables::kProtectedWords)) return cursor_.LastStatus();
    // MoveToFirst fails on an empty table, which ends the deletion.
    while (cursor_.MoveToFirst()) {
      if (!cursor_.DeleteRecord()) return cursor_.LastStatus();
    }
    for (const GbkText& word : words) {
      if (word.empty()) continue;
      if (!cursor_.AddRecord() || !cursor_.WriteText(tables::kProtectedWord, word) ||
          !cursor_.SaveRecord()) {
        return cursor_.LastStatus();
      }
    }
    return {};
  });
  cursor_.CloseTable();
  return status;
}

// Deletes each row whose word is in removed and adds each non-empty word of added that is not
// already present; because kept grows as words are added, a word repeated in added is stored once.
Status RewriteSession::ChangeProtectedWords(const std::vector<GbkText>& added,
                                            const std::vector<GbkText>& removed) {
  protected_stamp_.clear();
  protected_.reset();
  careful_.reset();
  cursor_.CloseTable();
  const auto contains = [](const std::vector<GbkText>& words, const GbkText& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  Status status = connection_.RunAsOne([&]() -> Status {
    if (!cursor_.OpenTable(tables::kProtectedWords)) return cursor_.LastStatus();
    std::vector<GbkText> kept;
    const int count = cursor_.RecordCount();
    cursor_.MoveToFirst();
    for (int i = 0; i < count; ++i, cursor_.MoveToNext()) {
      GbkText word = cursor_.ReadText(tables::kProtectedWord);
      if (!contains(removed, word)) {
        kept.push_back(std::move(word));
      } else if (!cursor_.DeleteRecord()) {
        return cursor_.LastStatus();
      }
    }
    for (const GbkText& word : added) {
      if (word.empty() || contains(kept, word)) continue;
      if (!cursor_.AddRecord() || !cursor_.WriteText(tables::kProtectedWord, word) ||
          !cursor_.SaveRecord()) {
        return cursor_.LastStatus();
      }
      kept.push_back(word);
    }
    return {};
  });
  cursor_.CloseTable();
  return status;
}

void RewriteSession::SetSessionProtectedWords(std::vector<GbkText> words) {
  // Session words are held only in memory and never written to the database, but they still reset
  // the sets built from them.
  session_protected_ = std::move(words);
  protected_.reset();
  careful_.reset();
}

// Pairs, StoredProtectedWords and Rules can each reset protected_ or careful_, so those are tested
// only after all three have run.
Status RewriteSession::PrepareWords(bool careful) {
  Result<const std::vector<SynonymPair>*> pairs = Pairs();
  if (!pairs.ok()) return pairs.status();
  Result<const std::vector<GbkText>*> stored = StoredProtectedWords();
  if (!stored.ok()) return stored.status();
  if (careful) {
    Result<const std::vector<CarefulRule>*> rules = Rules();
    if (!rules.ok()) return rules.status();
  }
  if (protected_ && (careful_ || !careful)) return {};
  // Stored words come first, then session words; ProtectedWords and CarefulExchanger both get this
  // same list.
  std::vector<GbkText> all = stored_protected_;
  all.insert(all.end(), session_protected_.begin(), session_protected_.end());
  if (!protected_) protected_ = std::make_unique<ProtectedWords>(all);
  // The model is opened at most once per session, whether or not Open succeeds; QINGHE_WORD_MODEL
  // overrides the default path.
  if (careful && !model_opened_) {
    const char* path = std::getenv("QINGHE_WORD_MODEL");
    model_ = WordModel::Open(path ? path : WordModel::kDefaultPath);
    model_opened_ = true;
  }
  if (careful && !careful_) {
    careful_ = std::make_unique<CarefulExchanger>(pairs_, all, rules_, model_);
  }
  return {};
}

namespace {

// Passes the host's answers on and remembers how often the text was converted to
// traditional script after the synonym stage: once on a traditional article's way back,
// once more for traditional output.
class ConversionWatch final : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;

  // Records the last answer; TraditionalChecked counts a conversion only while that answer is
  // false, and it starts false.
  bool SimplifiedChecked() override { return simplified_ = host_.SimplifiedChecked(); }
  bool TraditionalChecked() override {
    const bool traditional = host_.TraditionalChecked();
    if (traditional && !simplified_) ++conversions_;
    return traditional;
  }
  bool OutputTraditional() override {
    const bool traditional = host_.OutputTraditional();
    if (traditional) ++conversions_;
    return traditional;
  }

  // How often the rewrite converted to traditional script after the synonym stage.
  int Conversions() const { return conversions_; }

 private:
  bool simplified_ = false;
  int conversions_ = 0;
};

}  // namespace

// Pairs the original spans with the written spans index by index, up to the shorter list. The
// choices start with the original word and add each partner from pairs_, in either direction,
// without repeats: with pairs (A,B) and (C,A), an original A gives A, B, C.
std::vector<ExchangeReport::Place> RewriteSession::PlacesOf(
    std::string_view text, const std::vector<TextSpan>& originals, std::string_view out,
    const std::vector<TextSpan>& written) const {
  std::vector<ExchangeReport::Place> places;
  places.reserve(originals.size());
  for (std::size_t i = 0; i < originals.size() && i < written.size(); ++i) {
    const TextSpan& span = originals[i];
    ExchangeReport::Place place;
    place.original = GbkText(text.substr(span.begin, span.end - span.begin));
    place.written = GbkText(out.substr(written[i].begin, written[i].end - written[i].begin));
    place.choices.push_back(place.original);
    for (const auto& [a, b] : pairs_) {
      const GbkText* partner = a == place.original ? &b : b == place.original ? &a : nullptr;
      if (partner != nullptr &&
          std::find(place.choices.begin(), place.choices.end(), *partner) == place.choices.end()) {
        place.choices.push_back(*partner);
      }
    }
    places.push_back(std::move(place));
  }
  return places;
}

Result<GbkText> RewriteSession::ConvertByPhrase(std::string_view text, int mode) {
  // One converter per direction, opened on first use and then kept; if opening fails, the status
  // is returned and the next call tries again.
  std::unique_ptr<PhraseConverter>& converter =
      mode == kToSimplified ? to_simplified_ : to_traditional_;
  if (!converter) {
    Result<std::unique_ptr<PhraseConverter>> opened = PhraseConverter::Open(mode);
    if (!opened.ok()) return opened.status();
    converter = std::move(opened).value();
  }
  return converter->Convert(text);
}

Result<GbkText> RewriteSession::Rewrite(RewriteHost& outer_host, ExchangeReport* report) {
  // Resets the report, keeping only the caller's mark request.
  if (report) {
    const bool mark = report->mark;
    *report = ExchangeReport();
    report->mark = mark;
  }
  ConversionWatch host(outer_host);
  bool marked = false;
  // With a report, the article is kept to compare the result with.
  ArticleKeeper keeper(host);
  // The article is copied only when a report needs it.
  RewriteHost& asked = report ? static_cast<RewriteHost&>(keeper) : host;
  const ScriptStage convert = [this](std::string_view text, int mode) {
    return ConvertByPhrase(text, mode);
  };
  bool careful_run = false;
  Result<GbkText> result = RunRewriteStages(asked, convert, [&](GbkText text) -> Result<GbkText> {
    const bool careful = host.ModeSelection() == kCarefulMode;
    careful_run = careful;
    if (Status status = PrepareWords(careful); !status.ok()) return status;
    // No marks are added when the text already contains mark bytes.
    const bool mark = report && report->mark && !HasMarkBytes(text);
    std::vector<TextSpan> places, originals;
    GbkText out;
    if (careful) {
      out = careful_->Apply(text, report ? &report->stats : nullptr, mark ? &places : nullptr,
                            mark ? &originals : nullptr);
    } else if (protected_->Empty() && !report) {
      // Fast path: with no protected words and no report, the text is moved into the exchange and
      // not kept.
      out = ExchangeIndexed(std::move(text), pairs_);  // the text is needed no more
    } else {
      const auto exchange = [this](std::string_view t) {
        return ExchangeIndexed(GbkText(t), pairs_);
      };
      out = protected_->Empty() ? exchange(text) : ExchangeProtected(text, *protected_, exchange);
      if (report) {
        // Without careful mode, the figures and spans come from comparing the text before and
        // after the exchange.
        report->stats =
            CompareExchange(text, out, mark ? &places : nullptr, mark ? &originals : nullptr);
      }
    }
    if (report) report->ran = true;
    // When the output already contains mark bytes, it is returned unmarked and marked stays false.
    if (!mark || HasMarkBytes(out)) return out;
    marked = true;
    // The places hold words in the script of the synonym stage; the code below converts them to
    // the script of the result.
    report->places = PlacesOf(text, originals, out, places);
    return InsertNumberedMarks(out, places);
  });
  if (!result.ok()) return result;
  if (marked) {
    // The words of each place in the script of the result: the careful mode converts a
    // traditional article's result once, by phrase; the normal mode once for each
    // conversion it made.
    const auto as_result = [&](GbkText text) {
      if (careful_run) {
        if (host.Conversions() == 0) return text;
        Result<GbkText> converted = ConvertByPhrase(text, kToTraditional);
        return converted.ok() ? std::move(converted).value() : text;
      }
      for (int i = 0; i < host.Conversions(); ++i) text = ConvertScript(text, kToTraditional);
      return text;
    };
    for (ExchangeReport::Place& place : report->places) {
      place.original = as_result(std::move(place.original));
      place.written = as_result(std::move(place.written));
      for (GbkText& choice : place.choices) choice = as_result(std::move(choice));
    }
    // The report keeps the marked text, and the caller receives the same text with the marks
    // removed.
    report->marked = std::move(result).value();
    result = RemoveMarks(report->marked);
  }
  if (report && report->ran) {
    // Similarity compares the article as read with the final, unmarked result.
    report->similarity = CompareShingles(keeper.article, *result);
    report->article = std::move(keeper.article);
  }
  return result;
}

}  // namespace qinghe
