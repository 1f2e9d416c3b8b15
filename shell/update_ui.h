// The window's side of the update check: its messages and the end of the program.
#pragma once

#include <functional>
#include <stop_token>

#include "online/update_check.h"

namespace qinghe {

// For a check running on a thread of its own (the start-up check, and the check the user
// asks for, which must not hold up the window): each message box is shown on the window's
// thread and the check's thread waits until it is closed or the stop is requested (the
// window is closing); the end of the program is handed to the window's thread.
class ThreadUpdateUi final : public UpdateUi {
 public:
  enum class Boxes {
    kModeless,  // the start-up check: the main window stays usable while a box is open
    kModal,     // a check the user asked for: the box keeps the window from taking input
  };
  // `before_message` runs on the window's thread before each box is shown (the window ends
  // its "checking" note there).
  ThreadUpdateUi(std::stop_token stop, Boxes boxes, std::function<void()> before_message = {})
      : stop_(std::move(stop)), boxes_(boxes), before_message_(std::move(before_message)) {}
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ExitProgram() override;

 private:
  std::stop_token stop_;
  Boxes boxes_;
  std::function<void()> before_message_;
};

}  // namespace qinghe
