#include "rewrite_session.h"

#include <sys/stat.h>

namespace qinghe {
namespace {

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

Result<GbkText> RewriteSession::Rewrite(RewriteHost& host) {
  return RunRewriteStages(host, [this](GbkText text) -> Result<GbkText> {
    Result<const std::vector<SynonymPair>*> pairs = Pairs();
    if (!pairs.ok()) return pairs.status();
    return ExchangeIndexed(std::move(text), **pairs);
  });
}

}  // namespace qinghe
