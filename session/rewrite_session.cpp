#include "rewrite_session.h"

#include <sys/stat.h>

#include <algorithm>

#include "exchange_marks.h"

namespace qinghe {
namespace {

constexpr std::string_view kProtectedTable = "bh";

std::string FileStamp(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "-";
  return std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace

Result<std::unique_ptr<RewriteSession>> RewriteSession::Open(const std::string& path) {
  std::unique_ptr<RewriteSession> session(new RewriteSession(path));
  if (Status status = session->connection_.ConnectDatabase(path, kDatabasePassword); !status.ok()) {
    return status;
  }
  session->cursor_.AttachCursor(session->connection_);
  return session;
}

std::string RewriteSession::Stamp() const {
  return FileStamp(path_) + "|" + FileStamp(path_ + "-wal");
}

Result<const std::vector<SynonymPair>*> RewriteSession::Pairs() {
  const std::string stamp = Stamp();
  if (pairs_stamp_.empty() || stamp != pairs_stamp_) {
    pairs_stamp_.clear();
    careful_.reset();
    std::vector<SynonymPair> pairs = ReadSynonymPairs(cursor_);
    // The walk opens "ck" first; a cursor left closed means the table could not be read.
    if (cursor_.RecordCount() < 0) {
      pairs_.clear();
      return cursor_.LastStatus();
    }
    pairs_ = std::move(pairs);
    pairs_stamp_ = stamp;
  }
  return &pairs_;
}

Result<const std::vector<GbkText>*> RewriteSession::StoredProtectedWords() {
  const std::string stamp = Stamp();
  if (protected_stamp_.empty() || stamp != protected_stamp_) {
    protected_stamp_.clear();
    protected_.reset();
    careful_.reset();
    stored_protected_.clear();
    cursor_.CloseTable();
    if (cursor_.OpenTable(kProtectedTable)) {
      const int count = cursor_.RecordCount();
      cursor_.MoveToFirst();
      for (int i = 0; i < count; ++i, cursor_.MoveToNext()) {
        GbkText word = cursor_.ReadText("a");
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

Status RewriteSession::StoreProtectedWords(const std::vector<GbkText>& words) {
  protected_stamp_.clear();
  protected_.reset();
  careful_.reset();
  cursor_.CloseTable();
  Status status = connection_.RunAsOne([&]() -> Status {
    if (!cursor_.OpenTable(kProtectedTable)) return cursor_.LastStatus();
    while (cursor_.MoveToFirst()) {
      if (!cursor_.DeleteRecord()) return cursor_.LastStatus();
    }
    for (const GbkText& word : words) {
      if (word.empty()) continue;
      if (!cursor_.AddRecord() || !cursor_.WriteText("a", word) || !cursor_.SaveRecord()) {
        return cursor_.LastStatus();
      }
    }
    return {};
  });
  cursor_.CloseTable();
  return status;
}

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
    if (!cursor_.OpenTable(kProtectedTable)) return cursor_.LastStatus();
    std::vector<GbkText> kept;
    const int count = cursor_.RecordCount();
    cursor_.MoveToFirst();
    for (int i = 0; i < count; ++i, cursor_.MoveToNext()) {
      GbkText word = cursor_.ReadText("a");
      if (!contains(removed, word)) {
        kept.push_back(std::move(word));
      } else if (!cursor_.DeleteRecord()) {
        return cursor_.LastStatus();
      }
    }
    for (const GbkText& word : added) {
      if (word.empty() || contains(kept, word)) continue;
      if (!cursor_.AddRecord() || !cursor_.WriteText("a", word) || !cursor_.SaveRecord()) {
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
  session_protected_ = std::move(words);
  protected_.reset();
  careful_.reset();
}

Status RewriteSession::PrepareWords(bool careful) {
  Result<const std::vector<SynonymPair>*> pairs = Pairs();
  if (!pairs.ok()) return pairs.status();
  Result<const std::vector<GbkText>*> stored = StoredProtectedWords();
  if (!stored.ok()) return stored.status();
  if (protected_ && (careful_ || !careful)) return {};
  std::vector<GbkText> all = stored_protected_;
  all.insert(all.end(), session_protected_.begin(), session_protected_.end());
  if (!protected_) protected_ = std::make_unique<ProtectedWords>(all);
  if (careful && !careful_) careful_ = std::make_unique<CarefulExchanger>(pairs_, all);
  return {};
}

Result<GbkText> RewriteSession::Rewrite(RewriteHost& host, ExchangeReport* report) {
  if (report) {
    const bool mark = report->mark;
    *report = ExchangeReport();
    report->mark = mark;
  }
  bool marked = false;
  Result<GbkText> result = RunRewriteStages(host, [&](GbkText text) -> Result<GbkText> {
    const bool careful = host.ModeSelection() == kCarefulMode;
    if (Status status = PrepareWords(careful); !status.ok()) return status;
    const bool mark = report && report->mark && !HasMarkBytes(text);
    std::vector<TextSpan> places;
    GbkText out;
    if (careful) {
      out = careful_->Apply(text, report ? &report->stats : nullptr, mark ? &places : nullptr);
    } else if (protected_->Empty() && !report) {
      out = ExchangeIndexed(std::move(text), pairs_);  // the text is needed no more
    } else {
      const auto exchange = [this](std::string_view t) {
        return ExchangeIndexed(GbkText(t), pairs_);
      };
      out = protected_->Empty() ? exchange(text) : ExchangeProtected(text, *protected_, exchange);
      if (report) report->stats = CompareExchange(text, out, mark ? &places : nullptr);
    }
    if (report) report->ran = true;
    if (!mark || HasMarkBytes(out)) return out;
    marked = true;
    return InsertMarks(out, places);
  });
  if (!result.ok() || !marked) return result;
  report->marked = std::move(result).value();
  return RemoveMarks(report->marked);
}

}  // namespace qinghe
