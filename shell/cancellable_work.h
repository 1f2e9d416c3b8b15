// Long work on the window's thread that the user can end with Esc.
#pragma once

namespace qinghe {

// Thrown out of the work when the user has asked to end it.
struct WorkCancelled {};

// While one lives, the window's thread runs long work that lets the window handle its
// events (ProcessPendingEvents): Request(), called by a handler of those events, makes the
// next ThrowIfRequested() on that thread throw WorkCancelled, which the owner of the work
// catches. The event hook of the program and the rewrite's host call ThrowIfRequested, so
// the work ends at the next moment it lets events in or asks for an option. One at a time.
class CancellableWork {
 public:
  CancellableWork();
  ~CancellableWork();
  CancellableWork(const CancellableWork&) = delete;
  CancellableWork& operator=(const CancellableWork&) = delete;

  // Asks the running work to end; does nothing when none runs.
  static void Request();
  // True while work runs.
  static bool Running();
  // Throws WorkCancelled when the running work was asked to end (once).
  static void ThrowIfRequested();
};

}  // namespace qinghe
