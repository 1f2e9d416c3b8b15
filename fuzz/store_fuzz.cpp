// The store opening a damaged database file: the input is written as the file and opened
// as a rewrite session does (connection with the build's password, the word pairs of
// "ck"), then every record of "th" and "ck" is read through the cursor. Any failure must
// be a reported error; the seeds are whole database files, which the fuzzer mutates.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "session/rewrite_session.h"
#include "store/database.h"
#include "store/record_cursor.h"

namespace {

// Reads every field of every record of `table`; the values do not matter.
void ReadAll(qinghe::RecordCursor& cursor, const char* table,
             std::initializer_list<const char*> fields) {
  cursor.CloseTable();
  if (!cursor.OpenTable(table)) return;
  cursor.RecordCount();
  for (bool on = cursor.MoveToFirst(); on; on = cursor.MoveToNext()) {
    for (const char* field : fields) {
      cursor.ReadText(field);
      cursor.ReadInteger(field);
    }
  }
}

const std::string& DatabasePath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("qinghe-fuzz-store-" + std::to_string(::getpid()) + ".mdb"))
                                      .string();
  return path;
}

// Removes the file of the previous input and the files SQLite may have put beside it.
void RemoveDatabase() {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(DatabasePath() + suffix);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qinghe;
  // The path exists before the clean-up is registered, so it is destroyed after it runs.
  const std::string& path = DatabasePath();
  static const bool cleaned_at_exit = std::atexit(RemoveDatabase) == 0;
  static_cast<void>(cleaned_at_exit);
  RemoveDatabase();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (auto session = RewriteSession::Open(path); session.ok()) {
    // The word pairs are read, or their failure is reported with a reason.
    const auto pairs = (*session)->Pairs();
    QINGHE_FUZZ_CHECK(pairs.ok() || !pairs.status().message().empty());
    ReadAll((*session)->Cursor(), "th", {"id", "a", "b", "c", "d"});
    ReadAll((*session)->Cursor(), "ck", {"no", "a", "b"});
  }
  return 0;
}
