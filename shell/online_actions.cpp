#include "shell/online_actions.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <optional>
#include <system_error>
#include <utility>

#include "online/pages.h"
#include "shell/browser_bridge.h"
#include "shell/busy_guard.h"
#include "shell/change_review.h"
#include "shell/message_box.h"
#include "shell/update_ui.h"

namespace qinghe {

OnlineActions::OnlineActions(Window window, const QString& program_dir, OnlineSettings settings)
    : window_(window),
      settings_(std::move(settings)),
      updates_(http_, QFile::encodeName(program_dir).toStdString(), settings_.update_host, kVersion,
               settings_.update_deadline) {
  connect(window_.result_pane.page(), &QWebEnginePage::loadingChanged, this,
          &OnlineActions::HelpPageLoading);
  help_deadline_ = new QTimer(this);
  help_deadline_->setSingleShot(true);
  // A help page that has not loaded by then is stopped, and said to be unavailable.
  connect(help_deadline_, &QTimer::timeout, &window_.result_pane, &QWebEngineView::stop);
}

OnlineActions::~OnlineActions() = default;

void OnlineActions::StartUpdateThread() {
  if (!settings_.check_at_start) return;
  try {
    update_thread_ = std::jthread([this](std::stop_token stop) {
      ThreadUpdateUi ui(stop, ThreadUpdateUi::Boxes::kModeless);
      updates_.CheckForUpdate(ui, stop);
    });
  } catch (const std::system_error&) {
    // Without the thread there is no check at this start.
  }
}

void OnlineActions::CheckForUpdateOnRequest() {
  if (window_.busy.IsBusy() || checking_update_) return;
  SetCheckingUpdate(true);
  // The window may be gone when the thread's last word arrives.
  const QPointer<OnlineActions> actions(this);
  const auto answered = [actions] {
    if (actions) actions->window_.checking.hide();
  };
  const auto ended = [actions] {
    if (actions) actions->SetCheckingUpdate(false);
  };
  try {
    request_thread_ = std::jthread([this, answered, ended](std::stop_token stop) {
      ThreadUpdateUi ui(stop, ThreadUpdateUi::Boxes::kModal, answered);
      updates_.CheckOnRequest(ui, stop);
      QMetaObject::invokeMethod(qApp, ended, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    SetCheckingUpdate(false);
    ShowMessageBox(QMessageBox::Information, QString::fromUtf8(kUpdateTitle),
                   QString::fromUtf8(kNoConnectionMessage));
  }
}

void OnlineActions::SetCheckingUpdate(bool checking) {
  checking_update_ = checking;
  window_.check_update.setEnabled(!checking);
  window_.checking.setVisible(checking);
}

void OnlineActions::ShowHelpPage() {
  if (window_.busy.IsBusy()) return;
  const std::string url = settings_.help_url.empty() ? HelpPageUrl() : settings_.help_url;
  window_.review.Stop();
  pending_help_ = QUrl(QString::fromStdString(url));
  help_deadline_->start(settings_.help_deadline);
  window_.result_pane.setUrl(pending_help_);
  window_.tabs.setCurrentIndex(1);
}

void OnlineActions::HelpPageLoading(const QWebEngineLoadingInfo& info) {
  if (pending_help_.isEmpty() || info.url() != pending_help_ ||
      info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
    return;
  }
  // The help page's load ended: loaded, failed, stopped at its deadline, or stopped by
  // another page taking its place.
  const bool failed =
      info.status() == QWebEngineLoadingInfo::LoadFailedStatus ||
      (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && !help_deadline_->isActive());
  help_deadline_->stop();
  const QUrl url = std::exchange(pending_help_, QUrl());
  if (!failed) return;
  // After the pane has finished telling of the ended load, which would otherwise be taken
  // for the end of the next one.
  QTimer::singleShot(0, this, [this, url] {
    window_.bridge.ShowResultHtml(
        QStringToGbk(QString::fromStdString(HelpUnavailableHtml(url.toString().toStdString()))));
  });
}

void OnlineActions::ShowAboutPage() {
  const std::optional<BusyGuard::Scope> busy = window_.busy.TryEnter();
  if (!busy) return;
  window_.review.Stop();
  window_.bridge.ShowResultHtml(AboutPageHtml());
  window_.tabs.setCurrentIndex(1);
}

}  // namespace qinghe
