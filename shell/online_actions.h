// The main window's online side: the update check, the help page and the about page.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <string>
#include <thread>

#include "online/http_request.h"
#include "online/update_check.h"
#include "qinghe_version.h"

class QAction;
class QLabel;
class QTabWidget;
class QTimer;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace qinghe {

class BrowserBridge;
class BusyGuard;
class ChangeReview;

// The longest the help page may take to load before the window says it cannot be loaded.
inline constexpr std::chrono::milliseconds kHelpPageDeadline{15000};

// Where the window's online services go. The defaults are the build's; the program takes
// the hosts from the environment when it names them, and tests point them at a server on
// the loopback address.
struct OnlineSettings {
  std::string update_host = kUpdateHost;
  std::string help_url;        // empty: the help page on the build's help forum
  bool check_at_start = true;  // run the update check once on the update thread at start-up
  std::chrono::milliseconds update_deadline = kUpdateCheckDeadline;  // of each update check
  std::chrono::milliseconds help_deadline = kHelpPageDeadline;
};

// The settings menu's online items for the main window. The update check runs on a thread
// of its own while the window stays usable, with the note "正在检查新版本…" until its answer
// comes (a modal message; or the end of the program); a second request while one runs is
// refused. The help page loads in the result pane, tab 1; when it cannot be loaded (or has
// not loaded within the deadline) a page of ours says so and gives its address. The about
// page shows in the result pane, tab 1. Refused while a long command runs. Destroying it
// stops and joins the checks' threads.
class OnlineActions : public QObject {
 public:
  // The parts of the main window that the actions use; they outlive the actions.
  struct Window {
    BusyGuard& busy;
    BrowserBridge& bridge;
    ChangeReview& review;  // stopped when a page of ours takes the result pane
    QTabWidget& tabs;
    QWebEngineView& result_pane;
    QAction& check_update;  // the menu item, disabled while a requested check runs
    QLabel& checking;       // the note shown while it runs
  };

  // `program_dir`: the directory that holds the program, where the updater goes.
  OnlineActions(Window window, const QString& program_dir, OnlineSettings settings);
  ~OnlineActions() override;

  // Runs the update check once on the update thread, when the settings ask for it at
  // start-up; without the thread there is no check at this start.
  void StartUpdateThread();
  void CheckForUpdateOnRequest();
  bool IsCheckingForUpdate() const { return checking_update_; }
  void ShowHelpPage();
  void ShowAboutPage();

 private:
  // Shows or ends the state of a running update check that the user asked for.
  void SetCheckingUpdate(bool checking);
  // Watches the result pane's loads for the end of a pending help page load, and shows
  // our page in its place when it failed or was stopped at its deadline.
  void HelpPageLoading(const QWebEngineLoadingInfo& info);

  Window window_;
  OnlineSettings settings_;
  CurlHttpClient http_;
  UpdateChecker updates_;
  QTimer* help_deadline_ = nullptr;
  // The help page being loaded; empty when no help page load is pending.
  QUrl pending_help_;
  bool checking_update_ = false;
  // Last, so that they are stopped and joined before everything they use goes: the start-up
  // check and the check the user asked for.
  std::jthread update_thread_;
  std::jthread request_thread_;
};

}  // namespace qinghe
