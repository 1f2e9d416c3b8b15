#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

namespace qinghe {
namespace {

Status SystemError(const std::string& path, int error) {
  const ErrorCode code = error == ENOENT   ? ErrorCode::kNotFound
                         : error == ENOMEM ? ErrorCode::kOutOfMemory
                                           : ErrorCode::kIoError;
  return {code, path + ": " + std::strerror(error)};
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  if (path == "-") {
    std::ostringstream content;
    content << std::cin.rdbuf();
    if (std::cin.bad()) return Status(ErrorCode::kIoError, "standard input: read error");
    return content.str();
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemError(path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool is_dir = S_ISDIR(info.st_mode);
    ::close(fd);
    return Status(ErrorCode::kInvalid,
                  path + (is_dir ? ": is a directory" : ": not a regular file"));
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char block[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return SystemError(path, error);
    }
    if (n == 0) break;
    content.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return content;
}

namespace {

// The name of a temporary file of `target`: ".NAME." and six letters or digits.
constexpr std::size_t kTempSuffixSize = 6;

std::string TempPrefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".";
}

bool IsTempName(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kTempSuffixSize || !name.starts_with(prefix)) return false;
  return std::all_of(
      name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      });
}

std::string RandomTempName(const std::string& prefix) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = prefix;
  for (std::size_t i = 0; i < kTempSuffixSize; ++i) name.push_back(kLetters[pick(random)]);
  return name;
}

// Writes all of `bytes` to `fd`; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// A temporary file being written, locked (flock) from its creation until it is closed.
// `name` stays empty while the file has none.
struct TempFile {
  int fd = -1;
  std::string name;
};

// Creates the temporary file in `dir`: unnamed where the file system and /proc allow it,
// else under a fresh name of the pattern. 0 or the errno of the failure.
int CreateTempFile(const std::filesystem::path& dir, const std::string& prefix, TempFile& temp) {
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", X_OK) == 0) {
    temp.fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (temp.fd >= 0) {
      ::flock(temp.fd, LOCK_EX);
      return 0;
    }
  }
#endif
  temp.name = (dir / (prefix + "XXXXXX")).string();
  temp.fd = ::mkostemp(temp.name.data(), O_CLOEXEC);
  if (temp.fd < 0) {
    temp.name.clear();
    return errno;
  }
  ::flock(temp.fd, LOCK_EX);
  return 0;
}

// Gives an unnamed temporary file a name of the pattern in `dir`. 0 or the errno.
int NameTempFile(const std::filesystem::path& dir, const std::string& prefix, TempFile& temp) {
  if (!temp.name.empty()) return 0;
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = (dir / RandomTempName(prefix)).string();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp.name = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

Status WriteFileAtomically(const std::string& path, const std::string& bytes, bool overwrite) {
  namespace fs = std::filesystem;
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !overwrite) {
    return {ErrorCode::kInvalid, path + ": exists (use --force to replace it)"};
  }
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = TempPrefix(target);
  TempFile temp;
  int error = CreateTempFile(dir, prefix, temp);
  if (error != 0) return SystemError(path, error);
  error = WriteAll(temp.fd, bytes);
  if (error == 0 && ::fsync(temp.fd) != 0) error = errno;
  if (error == 0) ::fchmod(temp.fd, exists ? (old.st_mode & 07777) : 0644);
  if (error == 0) error = NameTempFile(dir, prefix, temp);
  if (error == 0 && std::rename(temp.name.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0 && !temp.name.empty()) ::unlink(temp.name.c_str());
  // Closing releases the lock, after the name is gone.
  if (::close(temp.fd) != 0 && error == 0) error = errno;
  if (error != 0) return SystemError(path, error);
  return {};
}

int RemoveStaleTemporaryFiles(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = TempPrefix(target);
  std::error_code ec;
  int removed = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (!IsTempName(entry.path().filename().string(), prefix)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // A file that its writer still holds is in use, not stale.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::unlink(entry.path().c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

Status WriteStandardOutput(std::string_view bytes) {
  std::cout.flush();
  if (const int error = WriteAll(STDOUT_FILENO, bytes); error != 0) {
    return {ErrorCode::kIoError, std::string("standard output: ") + std::strerror(error)};
  }
  return {};
}

Status MakeDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (std::filesystem::is_directory(dir)) return {};
  return {ErrorCode::kIoError,
          dir + ": " + (ec ? ec.message() : std::string("exists and is not a directory"))};
}

std::string ProgramDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace qinghe
