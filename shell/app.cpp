/*
 * Starts the window program: installs the hook that lets long work on the window's thread handle
 * pending events and stop on Esc, reads the online hosts from the environment, then builds the
 * main window and runs Qt's event loop, or returns 1 when the window's start sequence fails.
 */
#include "shell/app.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <string>

#include "base/gbk_text.h"
#include "online/pages.h"
#include "shell/cancellable_work.h"
#include "shell/main_window.h"
#include "shell/message_box.h"
#include "shell/translations.h"

namespace qinghe {

void InstallShellHooks() {
  // The update thread reads and unscrambles too; only the window's thread handles events,
  // and there an Esc among them ends a cancellable rewrite.
  SetPendingEventsHook([] {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
      QCoreApplication::processEvents();
      CancellableWork::ThrowIfRequested();
    }
  });
}

OnlineSettings OnlineSettingsFromEnvironment() {
  const auto host = [](const char* variable, const char* build_host) {
    std::string rejected;
    // A non-empty `rejected` is only reported on stderr; the returned host is used either way.
    std::string chosen = HostFromEnvironment(variable, build_host, rejected);
    if (!rejected.empty()) std::fprintf(stderr, "qinghe: %s\n", rejected.c_str());
    return chosen;
  };
  OnlineSettings online;
  online.update_host = host(kUpdateHostVariable, kUpdateHost);
  online.help_url = HelpPageUrl(host(kHelpHostVariable, kHelpHost));
  return online;
}

int RunProgram(int argc, char** argv, const ProgramHooks& hooks) {
  // Must be set before the QApplication below is created, as Qt WebEngine reads it at start.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Qt requires this attribute before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  InstallChineseTranslations(application);
  InstallShellHooks();
  SetMessageBoxObserver(hooks.messages);
  OnlineSettings online = OnlineSettingsFromEnvironment();
  online.check_at_start = hooks.check_at_start;
  MainWindow window(QCoreApplication::applicationDirPath(), online);
  // The full cause goes to stderr while the user sees only a general box, and the window is never
  // shown.
  if (const Status opened = window.RunCreatedSequence(); !opened.ok()) {
    std::fprintf(stderr, "qinghe: %s\n", opened.message().c_str());
    ShowMessageBox(QMessageBox::Information, QStringLiteral("出错了"),
                   QStringLiteral("读取数据库文件出错，程序无法正常启动。"));
    return 1;
  }
  window.show();
  return QApplication::exec();
}

}  // namespace qinghe
