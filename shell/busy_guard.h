// Keeps the window's other commands away while one long command runs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

namespace qinghe {

// The commands of a window that touch the article, the panes or the database. While a
// Scope lives the window is busy: every registered command that was enabled is disabled,
// and a second Scope is refused. The Scope's end enables them again, on every path out of
// the command, exceptions included. Long commands let the window handle events (the
// browser bridge and the exchange do), so without this another command could run in the
// middle of one.
class BusyGuard {
 public:
  class Scope {
   public:
    Scope(Scope&& other) noexcept;
    Scope& operator=(Scope&&) = delete;
    Scope(const Scope&) = delete;
    ~Scope();

   private:
    friend class BusyGuard;
    explicit Scope(BusyGuard& guard);
    BusyGuard* guard_;
    std::vector<QPointer<QWidget>> disabled_;
  };

  void AddCommand(QWidget* command) { commands_.push_back(command); }
  bool IsBusy() const { return busy_; }
  // A scope that holds the window busy, or nothing while another one does.
  std::optional<Scope> TryEnter();

 private:
  std::vector<QPointer<QWidget>> commands_;
  bool busy_ = false;
};

}  // namespace qinghe
