// File access shared by the window and the command-line tool: whole files in, whole files
// out, each error naming the file and the system's reason.
#pragma once

#include <string>

#include "status.h"

namespace qinghe {

// The whole content of the file `path`, or of standard input for "-". A directory, a FIFO
// or another file that is not a regular file is refused (only standard input may be a
// pipe), so a read never blocks.
Result<std::string> ReadWholeFile(const std::string& path);

// Writes `bytes` to `path` through a temporary file in the same directory that is renamed
// into place, so that the file appears whole or not at all and an old file is never left
// half written. Refuses to replace an existing file unless `overwrite` is set. A new file
// gets mode 0644; a replaced file keeps its mode.
Status WriteFileAtomically(const std::string& path, const std::string& bytes, bool overwrite);

// Creates `dir` and its missing parents; ok when it exists as a directory.
Status MakeDirectories(const std::string& dir);

// The directory of the running program, without a trailing separator.
std::string ProgramDirectory();

}  // namespace qinghe
