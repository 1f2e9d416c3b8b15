#include "update_check.h"

#include <filesystem>
#include <utility>

#include "process_start.h"
#include "synonyms.h"

namespace qinghe {

bool UpdateUi::StartUpdater(const std::string& path, const std::string& argument) {
  return StartProgram(path, {argument}, kUpdaterWait);
}

UpdateChecker::UpdateChecker(const HttpClient& client, std::string program_dir,
                             std::string update_host, std::string version)
    : client_(client),
      updater_path_((std::filesystem::path(std::move(program_dir)) / kUpdaterFileName).string()),
      update_url_("http://" + std::move(update_host) + kUpdatePath),
      version_(std::move(version)) {}

void UpdateChecker::CheckOnRequest(UpdateUi& ui) {
  update_check_requested_ = true;
  CheckForUpdate(ui);
}

void UpdateChecker::CheckForUpdate(UpdateUi& ui, std::stop_token stop) {
  HttpCall call;
  call.url = update_url_;
  call.stop = stop;
  const GbkText published_text = Unscramble(client_.HttpRequest(call));
  if (stop.stop_requested()) return;
  const float published = ParseFloat(published_text);
  const float own = ParseFloat(version_);
  if (published > own) {
    ui.ShowMessage(kUpdateTitle, kNewVersionMessage);
    if (stop.stop_requested()) return;
    if (ui.StartUpdater(updater_path_, kUpdaterArgument)) {
      ui.ExitProgram();
    } else {
      ui.ShowMessage(kUpdateTitle, kUpdaterFailedMessage + updater_path_);
    }
  } else if (update_check_requested_.exchange(false)) {
    ui.ShowMessage(kUpdateTitle, kCurrentVersionMessage);
  }
}

}  // namespace qinghe
