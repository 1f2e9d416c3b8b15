#include "online/update_check.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "base/scramble.h"
#include "online/process_start.h"

namespace qinghe {

namespace {

// The message of a check the user asked for that found no published version, or nothing
// when it found one.
std::optional<std::string> FailureMessage(const HttpCall& call) {
  if (call.outcome != HttpOutcome::kComplete && call.outcome != HttpOutcome::kTooLarge) {
    return kNoConnectionMessage;
  }
  if (call.outcome == HttpOutcome::kComplete && call.status_code == 200) return std::nullopt;
  std::string message = kNoVersionMessage;
  if (call.status_code != 200 && call.status_code != 0) {
    // Before the comma that ends the first clause.
    message.insert(message.find("，"), "（HTTP " + std::to_string(call.status_code) + "）");
  }
  return message;
}

// The published version of a whole answer with status 200: the number its unscrambled text
// begins with, in single precision; nothing when there is none or it is not finite.
std::optional<float> PublishedVersion(const GbkText& body) {
  const std::optional<double> number = ReadLeadingNumber(Unscramble(body));
  if (!number) return std::nullopt;
  const auto version = static_cast<float>(*number);
  if (!std::isfinite(version)) return std::nullopt;
  return version;
}

}  // namespace

bool UpdateUi::StartUpdater(const std::string& path, const std::string& argument) {
  return StartProgram(path, {argument}, kUpdaterWait);
}

UpdateChecker::UpdateChecker(const HttpClient& client, std::string program_dir,
                             std::string update_host, std::string version,
                             std::chrono::milliseconds deadline)
    : client_(client),
      updater_path_((std::filesystem::path(std::move(program_dir)) / kUpdaterFileName).string()),
      update_url_("http://" + std::move(update_host) + kUpdatePath),
      version_(std::move(version)),
      deadline_(deadline) {}

void UpdateChecker::CheckOnRequest(UpdateUi& ui, std::stop_token stop) {
  update_check_requested_ = true;
  CheckForUpdate(ui, std::move(stop));
}

void UpdateChecker::CheckForUpdate(UpdateUi& ui, std::stop_token stop) {
  HttpCall call;
  call.url = update_url_;
  call.stop = stop;
  call.deadline = deadline_;
  const GbkText body = client_.HttpRequest(call);
  if (stop.stop_requested()) return;
  std::optional<std::string> failure = FailureMessage(call);
  std::optional<float> published;
  if (!failure) {
    published = PublishedVersion(body);
    if (!published) failure = kNoVersionMessage;
  }
  if (published && *published > ParseFloat(version_)) {
    ui.ShowMessage(kUpdateTitle, kNewVersionMessage);
    if (stop.stop_requested()) return;
    if (ui.StartUpdater(updater_path_, kUpdaterArgument)) {
      ui.ExitProgram();
    } else {
      ui.ShowMessage(kUpdateTitle, kUpdaterFailedMessage + updater_path_);
    }
  } else if (update_check_requested_.exchange(false)) {
    ui.ShowMessage(kUpdateTitle, failure ? *failure : std::string(kCurrentVersionMessage));
  }
}

}  // namespace qinghe
