// The window's side of the update check: its messages and the end of the program.
#pragma once

#include <stop_token>

#include "update_check.h"

namespace qinghe {

// For a check the user asked for, on the window's thread: a modal message box, and the
// end of the program through the application's event loop.
class WindowUpdateUi final : public UpdateUi {
 public:
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ExitProgram() override;
};

// For the start-up check, on the update thread: the message box is shown on the window's
// thread without blocking the main window, and the thread waits until it is closed or the
// stop is requested (the window is closing); the end of the program is handed to the
// window's thread.
class BackgroundUpdateUi final : public UpdateUi {
 public:
  explicit BackgroundUpdateUi(std::stop_token stop) : stop_(std::move(stop)) {}
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ExitProgram() override;

 private:
  std::stop_token stop_;
};

}  // namespace qinghe
