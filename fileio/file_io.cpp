#include "fileio/file_io.h"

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

// A temporary file beside a target, locked (flock) from its creation until it goes, which
// tells RemoveStaleTemporaryFiles that it is in use: unnamed while it is written where the
// file system and /proc allow it (O_TMPFILE), else named by the pattern. When it goes its
// name, unless renamed into place, is removed first, then it is closed.
class TempFile {
 public:
  TempFile(std::filesystem::path dir, std::string prefix)
      : dir_(std::move(dir)), prefix_(std::move(prefix)) {}
  ~TempFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
    if (fd_ >= 0) ::close(fd_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // 0 or the errno of the failure.
  int Create() {
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
      fd_ = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (fd_ >= 0) {
        ::flock(fd_, LOCK_EX);
        return 0;
      }
    }
#endif
    std::string name = (dir_ / (prefix_ + "XXXXXX")).string();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return errno;
    name_ = std::move(name);
    ::flock(fd_, LOCK_EX);
    return 0;
  }
  int fd() const { return fd_; }

  // Renames the file to `path`, giving it a name of the pattern first when it has none.
  // 0 or the errno of the failure.
  int RenameTo(const std::string& path) {
    if (name_.empty()) {
      if (const int error = LinkToAName(); error != 0) return error;
    }
    if (std::rename(name_.c_str(), path.c_str()) != 0) return errno;
    name_.clear();
    return 0;
  }

  // Closes the file, releasing its lock; 0 or the errno of the failure.
  int Close() {
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0 ? 0 : errno;
  }

 private:
  int LinkToAName() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = (dir_ / RandomTempName(prefix_)).string();
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  const std::filesystem::path dir_;
  const std::string prefix_;
  int fd_ = -1;
  std::string name_;  // empty while it has none, and once renamed into place
};

// Closes a file descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Where the links starting at `path` lead (`path` itself when it is no link), also when
// the last target does not exist yet; a loop is an error.
Result<std::filesystem::path> FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(target, error)) return target;
    const fs::path link = fs::read_symlink(target, error);
    if (error) return SystemError(path, error.value());
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return SystemError(path, ELOOP);
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  if (path == "-") {
    std::ostringstream content;
    content << std::cin.rdbuf();
    if (std::cin.bad()) return Status(ErrorCode::kIoError, "standard input: read error");
    return std::move(content).str();
  }
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return SystemError(path, errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Status(ErrorCode::kInvalid,
                  path + (S_ISDIR(info.st_mode) ? ": is a directory" : ": not a regular file"));
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(info.st_size));
  char block[1 << 16];
  while (true) {
    const ssize_t n = ::read(file.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SystemError(path, errno);
    if (n == 0) break;
    content.append(block, static_cast<std::size_t>(n));
  }
  return content;
}

Status WriteFileAtomically(const std::string& path, const std::string& bytes, bool overwrite) {
  namespace fs = std::filesystem;
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !overwrite) {
    return {ErrorCode::kInvalid, path + ": exists (use --force to replace it)"};
  }
  // A file its owner marked read-only, or one this user may not write, stays as it is,
  // also for root, who could replace it.
  if (exists && S_ISREG(old.st_mode) &&
      ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    return SystemError(path, EACCES);
  }
  // Through a symbolic link the link's target is replaced; the link stays.
  const Result<fs::path> resolved = FollowLinks(path);
  if (!resolved.ok()) return resolved.status();
  const fs::path& target = *resolved;
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TempFile temp(dir, TempPrefix(target));
  int error = temp.Create();
  if (error == 0) error = WriteAll(temp.fd(), bytes);
  if (error == 0 && ::fsync(temp.fd()) != 0) error = errno;
  if (error == 0) ::fchmod(temp.fd(), exists ? (old.st_mode & 07777) : 0644);
  if (error == 0) error = temp.RenameTo(target.string());
  if (error == 0) error = temp.Close();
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
    const FileDescriptor file(
        ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // A file that its writer still holds is in use, not stale.
    if (file.get() >= 0 && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::flock(file.get(), LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) {
      ++removed;
    }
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
