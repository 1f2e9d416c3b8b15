// The update check: compares the version published on the maker's update server with the
// program's own and, when the published one is higher, tells the user, starts the updater
// and ends the program. Qt-free; the window answers for the platform through UpdateUi.
#pragma once

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>

#include "online/http_request.h"
#include "qinghe_version.h"

namespace qinghe {

// The published version on the update server: its body is the version number, scrambled.
inline constexpr char kUpdatePath[] = "/0vovororiz/build.txt";
// The updater: this program file in the program directory, started with this one argument
// and waited on for at most kUpdaterWait.
inline constexpr char kUpdaterFileName[] = "vovororiz.exe";
inline constexpr char kUpdaterArgument[] = "/vuv";
inline constexpr std::chrono::milliseconds kUpdaterWait{1000};

// The messages of the check (UTF-8), all titled kUpdateTitle.
inline constexpr char kUpdateTitle[] = "升级";
inline constexpr char kNewVersionMessage[] = "发现有新版本，点击确实更新软件";
inline constexpr char kCurrentVersionMessage[] = "当前版本已是最新版，无须更新";
// Followed by the updater's path.
inline constexpr char kUpdaterFailedMessage[] = "无法启动升级程序：";
// A check the user asked for that could not be completed: no connection, no answer in
// time, an answer cut short.
inline constexpr char kNoConnectionMessage[] = "无法连接升级服务器，请稍后再试";
// An answer that holds no version: a status other than 200 (its code is put in), a body
// too large, a text that does not begin with a finite number.
inline constexpr char kNoVersionMessage[] = "升级服务器的回答不是版本号，请稍后再试";

// The longest one check may take, from connecting to the end of the answer.
inline constexpr std::chrono::milliseconds kUpdateCheckDeadline{5000};

// What the check needs of the platform. Each call comes on the thread that runs the check:
// the window's thread for a check the user asked for, the update thread at start-up.
class UpdateUi {
 public:
  virtual ~UpdateUi() = default;
  // Shows `text` titled `title` (UTF-8) with the information icon and one OK button, and
  // returns when the user has closed it. From the update thread the box must be shown on
  // the window's thread without blocking the main window, and the call must also return
  // when the program is ending.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // Starts the updater file `path` with its one `argument`; true when it started. The
  // default starts it directly with StartProgram and waits at most kUpdaterWait.
  virtual bool StartUpdater(const std::string& path, const std::string& argument);
  // Ends the program with exit status 0; from the update thread, hands the end to the
  // window's thread. The check returns after this call and does nothing more.
  virtual void ExitProgram() = 0;
};

// The update check of one program run. The window owns one, shared by the start-up check
// on the update thread and the checks the user asks for on the window's thread; the flag
// UpdateCheckRequested is the only state they share.
class UpdateChecker {
 public:
  // `client` fetches the version from "http://" + `update_host` + kUpdatePath, giving up
  // after `deadline`; the updater lives in `program_dir`; `version` is the program's own.
  // `client` must outlive this.
  UpdateChecker(const HttpClient& client, std::string program_dir,
                std::string update_host = kUpdateHost, std::string version = kVersion,
                std::chrono::milliseconds deadline = kUpdateCheckDeadline);

  // The menu item "在线升级": sets UpdateCheckRequested, then runs CheckForUpdate.
  void CheckOnRequest(UpdateUi& ui, std::stop_token stop = {});

  // One check. Reads the published text; only a whole answer with status 200 whose
  // unscrambled text begins with a number that is finite in single precision (ParseFloat)
  // gives a published version. When that number is above the own version: shows
  // kNewVersionMessage and, unless a stop was requested meanwhile, starts the updater and
  // ends the program, or shows kUpdaterFailedMessage with the path when the updater did not
  // start (the program then keeps running). Otherwise, when UpdateCheckRequested is set,
  // clears it and says what the check found: kCurrentVersionMessage for a version that is
  // not higher, kNoConnectionMessage or kNoVersionMessage for a check that could not be
  // completed; so that of two checks running at once only one says so. Without the flag (at
  // start-up) nothing is said. A stop request abandons the fetch at once and the check
  // does nothing.
  void CheckForUpdate(UpdateUi& ui, std::stop_token stop = {});

 private:
  const HttpClient& client_;
  std::string updater_path_;
  std::string update_url_;
  std::string version_;
  std::chrono::milliseconds deadline_;
  // Set by CheckOnRequest; cleared by the check that reports the version as current.
  std::atomic<bool> update_check_requested_{false};
};

}  // namespace qinghe
