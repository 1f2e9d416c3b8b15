#include "app.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "gbk_text.h"
#include "main_window.h"
#include "message_box.h"
#include "translations.h"

namespace qinghe {

void InstallShellHooks() {
  SetPendingEventsHook([] { QCoreApplication::processEvents(); });
}

int RunProgram(int argc, char** argv) {
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  InstallChineseTranslations(application);
  InstallShellHooks();
  MainWindow window(QCoreApplication::applicationDirPath());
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
