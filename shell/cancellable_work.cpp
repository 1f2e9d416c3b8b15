/*
 * The running-work state lives in one function-local static that each CancellableWork resets on
 * construction and clears on destruction, so a request made while no work runs is dropped.
 */
#include "shell/cancellable_work.h"

namespace qinghe {
namespace {

// Used on the window's thread only.
struct State {
  bool running = false;
  bool requested = false;
};

State& Work() {
  static State state;
  return state;
}

}  // namespace

CancellableWork::CancellableWork() { Work() = {true, false}; }

CancellableWork::~CancellableWork() { Work() = {}; }

void CancellableWork::Request() {
  if (Work().running) Work().requested = true;
}

bool CancellableWork::Running() { return Work().running; }

void CancellableWork::ThrowIfRequested() {
  if (!Work().requested) return;
  Work().requested = false;
  throw WorkCancelled();
}

}  // namespace qinghe
