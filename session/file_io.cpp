/*
 * Reads and writes whole files with POSIX calls, and each failure becomes a Status whose message
 * begins with the path followed by the system's text for the error. ReadWholeFile takes standard
 * input for "-" and otherwise only regular files. WriteFileAtomically writes into a hidden
 * temporary file beside the target and renames it over the target, so the target is replaced only
 * after every byte is written and synced.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace qinghe {
namespace {

// ENOENT maps to kNotFound and ENOMEM to kOutOfMemory; every other errno maps to kIoError.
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
    return std::move(content).str();
  }
  // O_NONBLOCK lets opening a FIFO return at once instead of waiting for a writer, and the
  // regular-file check below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemError(path, errno);
  struct stat info {};
  // If fstat fails, info stays zeroed, so is_dir is false and the message says "not a regular
  // file".
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool is_dir = S_ISDIR(info.st_mode);
    ::close(fd);
    return Status(ErrorCode::kInvalid,
                  path + (is_dir ? ": is a directory" : ": not a regular file"));
  }
  std::string content;
  // st_size only sizes the reservation: the loop reads until read returns 0, so a file that
  // changes size while being read is still read to its end.
  content.reserve(static_cast<std::size_t>(info.st_size));
  char block[1 << 16];
  while (true) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved first because close may overwrite it.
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

Status WriteFileAtomically(const std::string& path, const std::string& bytes, bool overwrite) {
  namespace fs = std::filesystem;
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && !overwrite) {
    return {ErrorCode::kInvalid, path + ": exists (use --force to replace it)"};
  }
  const fs::path target(path);
  // A bare name such as "a.txt" has no parent, so the temporary file goes in "." and rename stays
  // within one directory.
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // For "out/a.html" this gives "out/.a.html.XXXXXX"; mkstemp replaces the X's with a unique
  // suffix and creates that file.
  std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) return SystemError(path, errno);
  std::size_t written = 0;
  int error = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // A replaced file keeps its permission bits; a new file gets 0644 in place of the mode mkstemp
  // created it with.
  if (error == 0) ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644);
  // Only the first error is kept; a close failure counts only when nothing failed before it.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    // On any failure the temporary file is deleted and the target is left as it was.
    std::remove(temp.c_str());
    return SystemError(path, error);
  }
  return {};
}

Status MakeDirectories(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Success is judged by the result, not by ec: an existing directory succeeds, and when the path
  // exists as something else the message falls back to a fixed reason if ec is empty.
  if (std::filesystem::is_directory(dir)) return {};
  return {ErrorCode::kIoError,
          dir + ": " + (ec ? ec.message() : std::string("exists and is not a directory"))};
}

std::string ProgramDirectory() {
  std::error_code ec;
  // /proc/self/exe is a Linux link to the running executable; if it cannot be read, "." is
  // returned.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace qinghe
