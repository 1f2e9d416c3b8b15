/*
 * Implements the busy state: each Scope disables only the registered commands that were enabled
 * and, at its end, re-enables exactly those, so commands that were already disabled stay disabled.
 */
#include "shell/busy_guard.h"

namespace qinghe {

BusyGuard::Scope::Scope(BusyGuard& guard) : guard_(&guard) {
  guard.busy_ = true;
  for (const QPointer<QWidget>& command : guard.commands_) {
    if (command && command->isEnabled()) {
      command->setEnabled(false);
      disabled_.push_back(command);
    }
  }
}

BusyGuard::Scope::Scope(Scope&& other) noexcept
    : guard_(other.guard_), disabled_(std::move(other.disabled_)) {
  // The moved-from scope has no guard left, so its destructor restores nothing.
  other.guard_ = nullptr;
}

BusyGuard::Scope::~Scope() {
  if (guard_ == nullptr) return;
  for (const QPointer<QWidget>& command : disabled_) {
    if (command) command->setEnabled(true);
  }
  guard_->busy_ = false;
}

std::optional<BusyGuard::Scope> BusyGuard::TryEnter() {
  if (busy_) return std::nullopt;
  return Scope(*this);
}

}  // namespace qinghe
