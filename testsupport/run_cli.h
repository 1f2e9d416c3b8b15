// For tests: runs the real qinghe-cli binary (QINGHE_CLI) and collects its exit status,
// standard output and standard error; or starts it with pipes on standard input and
// standard error, to act at a point of its run.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qinghe {

struct CliRun {
  int status = -1;  // the exit status; -1 when a signal ended the program
  std::string out, err;
  long peak_kb = 0;  // the process's peak resident memory
  int signal = 0;    // the signal that ended the program, 0 when it exited
};

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where the program's standard output goes.
enum class CliStdout {
  kCaptured,    // a file, read back into CliRun::out
  kDevFull,     // /dev/full: every write fails with ENOSPC
  kClosedPipe,  // a pipe whose reading end is closed: every write fails with EPIPE
};

struct CliSetup {
  CliStdout out = CliStdout::kCaptured;
  std::uint64_t address_space = 0;  // bytes of virtual memory allowed (RLIMIT_AS); 0: no limit
  bool sigpipe_ignored = false;     // started with SIGPIPE ignored, as some parents leave it
};

namespace cli_detail {

// Starts QINGHE_CLI with `args` on the given descriptors (each is moved to 0, 1 and 2 in the
// child), with SIGPIPE at its default action (ignored with setup.sigpipe_ignored) and the
// memory limit of `setup`.
inline pid_t Start(const std::vector<std::string>& args, int in, int out, int err,
                   const CliSetup& setup) {
  std::vector<std::string> all{QINGHE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {  // only async-signal-safe calls until exec
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    signal(SIGPIPE, setup.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    if (setup.address_space > 0) {
      const rlimit limit{setup.address_space, setup.address_space};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(QINGHE_CLI, argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for `pid` to end; its exit status, its peak resident memory in `peak_kb` and the
// signal that ended it in `signal` (0 when it exited).
inline int Wait(pid_t pid, long* peak_kb = nullptr, int* signal = nullptr) {
  int wstatus = 0;
  rusage usage{};
  if (pid <= 0 || wait4(pid, &wstatus, 0, &usage) != pid) return -1;
  if (peak_kb != nullptr) *peak_kb = usage.ru_maxrss;
  if (signal != nullptr) *signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace cli_detail

// Runs qinghe-cli with `args`, feeding `input` on standard input.
inline CliRun RunCli(const std::vector<std::string>& args, const std::string& input = "",
                     const CliSetup& setup = {}) {
  // Named per process, so that test programs running side by side do not share them.
  const std::string dir = testing::TempDir() + "/" + std::to_string(getpid()) + "_";
  const std::string in_path = dir + "cli_in", out_path = dir + "cli_out",
                    err_path = dir + "cli_err";
  std::ofstream(in_path, std::ios::binary) << input;
  const int in = open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int out = -1;
  if (setup.out == CliStdout::kClosedPipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
      close(ends[0]);
      out = ends[1];
    }
  } else {
    out = setup.out == CliStdout::kDevFull
              ? open("/dev/full", O_WRONLY | O_CLOEXEC)
              : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  CliRun result;
  result.status = cli_detail::Wait(cli_detail::Start(args, in, out, err, setup), &result.peak_kb,
                                   &result.signal);
  close(in);
  close(out);
  close(err);
  if (setup.out == CliStdout::kCaptured) result.out = Slurp(out_path);
  result.err = Slurp(err_path);
  return result;
}

// qinghe-cli running with a pipe on its standard input and on its standard error, so that a
// test can wait for a line of its progress and then act before it reads its input.
class CliProcess {
 public:
  explicit CliProcess(const std::vector<std::string>& args) {
    int in[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    const int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = cli_detail::Start(args, in[0], out, err[1], {});
    close(in[0]);
    close(err[1]);
    close(out);
    input_ = in[1];
    errors_ = err[0];
  }
  ~CliProcess() { Finish(); }

  // Reads standard error up to and including the first line that starts with `start`;
  // false when the program ends first.
  bool WaitForLine(const std::string& start) {
    for (std::size_t line = 0;;) {
      const std::size_t end = err_.find('\n', line);
      if (end == std::string::npos) {
        if (!ReadSome()) return false;
        continue;
      }
      if (err_.compare(line, start.size(), start) == 0) return true;
      line = end + 1;
    }
  }
  // Writes `text` to standard input and closes it.
  void Feed(const std::string& text) {
    if (input_ < 0) return;
    EXPECT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(input_);
    input_ = -1;
  }
  // Closes standard input, reads standard error to its end and waits for the exit status.
  CliRun Finish() {
    Feed("");
    if (errors_ >= 0) {
      while (ReadSome()) {
      }
      close(errors_);
      errors_ = -1;
    }
    if (pid_ > 0) {
      status_ = cli_detail::Wait(pid_);
      pid_ = -1;
    }
    return {status_, "", err_};
  }

 private:
  bool ReadSome() {
    char block[4096];
    const ssize_t n = read(errors_, block, sizeof block);
    if (n <= 0) return false;
    err_.append(block, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1, errors_ = -1, status_ = -1;
  std::string err_;
};

}  // namespace qinghe
