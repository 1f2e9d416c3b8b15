// Starting another program directly, without a shell.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qinghe {

// Starts the program file `path` itself (no search of PATH, no shell, so spaces and
// shell characters in the path or the arguments mean nothing) with `arguments` after
// argv[0] = path, all signals at their defaults and none blocked. Then waits until the
// program has ended or `wait` has passed, whichever comes first, and returns true: the
// program was started. False when it could not be started (no such file, not executable).
bool StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds wait);

}  // namespace qinghe
