// File access shared by the window and the command-line tool: whole files in, whole files
// out, each error naming the file and the system's reason.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"

namespace qinghe {

// The whole content of the file `path`, or of standard input for "-". A directory, a FIFO
// or another file that is not a regular file is refused (only standard input may be a
// pipe), so a read never blocks.
Result<std::string> ReadWholeFile(const std::string& path);

// Writes `bytes` to `path` through a temporary file in the same directory that is renamed
// into place, so that the file appears whole or not at all and an old file is never left
// half written. Refuses to replace an existing file unless `overwrite` is set, and refuses
// a file that is read-only (no write permission bit) or that this user may not write
// ("Permission denied"). A symbolic link is written through: its target is replaced, the
// link stays. A new file gets mode 0644; a replaced file keeps its mode. The temporary file has no
// name while it is written where the file system allows (O_TMPFILE), so a killed process leaves
// nothing behind; a named one (".NAME.XXXXXX") is held under an advisory lock (flock) while it
// lives.
Status WriteFileAtomically(const std::string& path, const std::string& bytes, bool overwrite);

// Removes the temporary files that WriteFileAtomically left beside `path` when its process
// was killed: those named ".NAME.XXXXXX" that no process holds locked. Returns how many.
int RemoveStaleTemporaryFiles(const std::string& path);

// Writes `bytes` to standard output (file descriptor 1) and reports a failure with its
// cause ("standard output: No space left on device", "standard output: Broken pipe").
Status WriteStandardOutput(std::string_view bytes);

// Creates `dir` and its missing parents; ok when it exists as a directory.
Status MakeDirectories(const std::string& dir);

// The directory of the running program, without a trailing separator.
std::string ProgramDirectory();

}  // namespace qinghe
