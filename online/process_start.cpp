/*
 * Starts a program file directly with posix_spawn, with every signal at its default and none
 * blocked. It then polls for the program's end for at most the given wait, without killing the
 * program.
 */
#include "online/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace qinghe {
namespace {

// The attributes of a child that starts clean: default signal actions, empty mask.
class SpawnAttributes {
 public:
  // Without the two flags, the child would keep the parent's ignored signals and blocked mask,
  // since the default and mask sets are only applied when these flags are set.
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

bool StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                  std::chrono::milliseconds wait) {
  // The copies give posix_spawn the writable char pointers it needs. `strings` is not resized
  // after the pointers are taken, so they stay valid through the spawn call.
  std::vector<std::string> strings{path};
  strings.insert(strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const SpawnAttributes attributes;
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, attributes.get(), argv.data(), environ) != 0) {
    return false;
  }
  // Reap the program if it ends within the wait; otherwise leave it running.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The loop polls every 10 ms. It ends when waitpid reaps the child or fails, or when the
  // deadline passes; with a 1000 ms wait that is about 100 polls.
  while (waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace qinghe
