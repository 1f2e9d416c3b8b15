// One rewrite session: the open word database and the rewrites run on it. The window and
// the command-line tool each hold one and call it for every article.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "gbk_text.h"
#include "pipeline.h"
#include "status.h"
#include "synonyms.h"

namespace qinghe {

// Owns the connection to one database file and the record cursor on it, and the word
// pairs of table "ck": read once through the cursor, read again only when the file (or its
// write-ahead log) has changed since. A word table that cannot be read fails the rewrite
// with the store's reason and is not remembered, so the next rewrite tries again. Used by
// one thread at a time.
class RewriteSession {
 public:
  // Opens the database file `path` with the build's password; the error names the file
  // and the cause.
  static Result<std::unique_ptr<RewriteSession>> Open(const std::string& path);

  RewriteSession(const RewriteSession&) = delete;
  RewriteSession& operator=(const RewriteSession&) = delete;

  // Runs the rewrite stages for `host`, which supplies the article and the options (each
  // asked for when its stage is reached), and returns the text to show.
  Result<GbkText> Rewrite(RewriteHost& host);

  // The word pairs of table "ck" in the order the exchange applies them.
  Result<const std::vector<SynonymPair>*> Pairs();

  // The one record cursor on the database, for the other users of its tables; they close
  // and reopen it as they need.
  RecordCursor& Cursor() { return cursor_; }
  const std::string& Path() const { return path_; }

 private:
  explicit RewriteSession(std::string path) : path_(std::move(path)) {}
  // Size and modification time of the file and of its write-ahead log.
  std::string Stamp() const;

  std::string path_;
  DatabaseConnection connection_;
  RecordCursor cursor_;
  std::vector<SynonymPair> pairs_;
  std::string pairs_stamp_;  // empty: the pairs have not been read
};

}  // namespace qinghe
