// One rewrite session: the open word database and the rewrites run on it. The window and
// the command-line tool each hold one and call it for every article.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/gbk_text.h"
#include "base/status.h"
#include "engine/careful_exchange.h"
#include "engine/careful_rules.h"
#include "engine/exchange_stats.h"
#include "engine/phrase_convert.h"
#include "engine/pipeline.h"
#include "engine/protected_words.h"
#include "engine/similarity.h"
#include "engine/synonyms.h"
#include "store/database.h"
#include "store/record_cursor.h"

namespace qinghe {

// What the synonym stage of one rewrite changed, for showing it. `mark` is the caller's
// request; the rest is filled by the rewrite.
struct ExchangeReport {
  bool mark = false;    // asked for: `marked` with the exchanged words marked
  bool ran = false;     // a synonym stage ran
  ExchangeStats stats;  // of that stage: the careful exchanger's own count in the careful
                        // mode, CompareExchange of its input and output in the normal mode
  // CompareShingles of the article as read and the rewrite's result (without marks).
  ShingleOverlap similarity;
  // The article as read, when a synonym stage ran: what a reviewed result is compared with.
  GbkText article;
  // When marking was asked for and the article holds no mark byte: the text to show with
  // every exchanged word in a numbered mark (InsertNumberedMarks, exchange_marks.h);
  // RemoveMarks of it is the rewrite's result. Empty otherwise.
  GbkText marked;
  // For each mark of `marked`, by its number: what stood there before the exchange, what
  // the exchange wrote there, and the words the word list offers there (the original first,
  // then each word paired with it), all in the script of the result.
  struct Place {
    GbkText original;
    GbkText written;
    std::vector<GbkText> choices;
  };
  std::vector<Place> places;
};

// The figures of a rewrite as both programs show them (UTF-8):
// "替换 N 处 · 改动 X.X% · 相似度 Y%".
std::string FiguresText(const ExchangeReport& report);

// Owns the connection to one database file and the record cursor on it, the word pairs of
// table "ck" and the protected words of table "bh": read once through the cursor, read
// again only when the file (or its write-ahead log) has changed since; the careful mode
// also reads the rules of table "jz" so. A table that cannot be read fails the rewrite with
// the store's reason and is not remembered, so the next rewrite tries again. The careful
// mode's exchanger is built from the pairs, the rules, every protected word and the word
// model (WordModel::kDefaultPath, or the file that the environment variable
// QINGHE_WORD_MODEL names; none when it is empty or the file cannot be read) once and kept
// until a list changes; its conversions by phrase are loaded when a rewrite first needs
// them and kept for the session. Used by one thread at a time.
class RewriteSession {
 public:
  // Opens the database file `path` with the build's password; the error names the file
  // and the cause.
  static Result<std::unique_ptr<RewriteSession>> Open(const std::string& path);

  RewriteSession(const RewriteSession&) = delete;
  RewriteSession& operator=(const RewriteSession&) = delete;

  // Runs the rewrite stages for `host`, which supplies the article and the options (each
  // asked for when its stage is reached), and returns the text to show. The synonym stage
  // asks for the mode: kCarefulMode exchanges with the careful exchanger, any other mode
  // with ExchangeIndexed; in both, protected words stay as they are. The careful mode
  // converts script with PhraseConverter. Fills `report` when given.
  Result<GbkText> Rewrite(RewriteHost& host, ExchangeReport* report = nullptr);

  // The word pairs of table "ck" in the order the exchange applies them.
  Result<const std::vector<SynonymPair>*> Pairs();

  // The careful mode's rules stored in table "jz", in stored order; a file made before the
  // table existed has none. A row that is not a rule fails with its number and the cause.
  Result<const std::vector<CarefulRule>*> Rules();

  // The protected words stored in table "bh", in stored order; a file made before the
  // table existed has none.
  Result<const std::vector<GbkText>*> StoredProtectedWords();
  // Replaces the words of table "bh" with `words` (empty ones left out), all or nothing.
  Status StoreProtectedWords(const std::vector<GbkText>& words);
  // Changes table "bh" as it is stored now, all or nothing: every record of a word of
  // `removed` goes, every word of `added` that is not stored is added at the end. Words
  // that another program (another window) added or removed meanwhile stay as it left them.
  Status ChangeProtectedWords(const std::vector<GbkText>& added,
                              const std::vector<GbkText>& removed);
  // Words protected in this session's rewrites besides the stored ones; never stored.
  void SetSessionProtectedWords(std::vector<GbkText> words);

  // The one record cursor on the database, for the other users of its tables; they close
  // and reopen it as they need.
  RecordCursor& Cursor() { return cursor_; }
  const std::string& Path() const { return path_; }

 private:
  explicit RewriteSession(std::string path) : path_(std::move(path)) {}
  // Size and modification time of the file and of its write-ahead log.
  std::string Stamp() const;
  // The place of each of `originals` (spans of `text`, the synonym stage's input) and of
  // `written` (the same places in `out`, its output).
  std::vector<ExchangeReport::Place> PlacesOf(std::string_view text,
                                              const std::vector<TextSpan>& originals,
                                              std::string_view out,
                                              const std::vector<TextSpan>& written) const;
  // Makes sure the pairs, the protected words and what is built from them (the careful
  // exchanger only when `careful`) are current.
  Status PrepareWords(bool careful);
  // The careful mode's conversion (mode 3 or 4), loading its converter on first use.
  Result<GbkText> ConvertByPhrase(std::string_view text, int mode);

  std::string path_;
  // Device and inode of the file that the connection opened; empty when the path named
  // another file by the time it was open.
  std::string opened_file_;
  DatabaseConnection connection_;
  RecordCursor cursor_;
  std::vector<SynonymPair> pairs_;
  std::string pairs_stamp_;  // empty: the pairs have not been read
  std::vector<CarefulRule> rules_;
  std::string rules_stamp_;  // empty: the rules have not been read
  std::shared_ptr<const WordModel> model_;
  bool model_opened_ = false;
  std::vector<GbkText> stored_protected_;
  std::string protected_stamp_;  // empty: the stored protected words have not been read
  std::vector<GbkText> session_protected_;
  // Built from the lists above when first needed; null when a list has changed since.
  std::unique_ptr<ProtectedWords> protected_;
  std::unique_ptr<CarefulExchanger> careful_;
  // The careful mode's conversions, by mode (3: to simplified, 4: to traditional).
  std::unique_ptr<PhraseConverter> to_simplified_;
  std::unique_ptr<PhraseConverter> to_traditional_;
};

}  // namespace qinghe
