// qinghe-screenshot OUTPUT.png: opens the main window on the program directory of the
// build, rewrites the sample article and saves a picture of the window. For the
// documentation; it needs a display (for example xvfb-run).
// qinghe-screenshot --save-dialog: the same window, then clicks the save button and leaves
// the save dialog open over it until the program is ended, for a picture of the whole
// screen (for example with ImageMagick's "import -window root").
// qinghe-screenshot --careful-marked OUTPUT.png: as the first, in the careful mode with
// "标出改动" ticked.
// qinghe-screenshot --stay [WIDTHxHEIGHT]: the window after the rewrite (resized when
// asked), left open until the program is ended, for a picture of the whole screen at any
// scale (QT_SCALE_FACTOR).
// qinghe-screenshot --review: the same in the careful mode with "标出改动" ticked, after a
// click on the first exchanged word, whose review menu stays open.
// qinghe-screenshot --batch FOLDER OUTPUT_FOLDER: the window after the rewrite, then
// 批量改写 of FOLDER and its subfolders into OUTPUT_FOLDER, whose dialog stays open with
// its summary until the program is ended.
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <cstdio>
#include <cstring>

#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/translations.h"
#include "shell/window_shape.h"

namespace {

// Handles events for `ms` milliseconds, so that the panes have drawn what they show.
void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const bool review = argc == 2 && std::strcmp(argv[1], "--review") == 0;
  const bool careful_marked =
      review || (argc == 3 && std::strcmp(argv[1], "--careful-marked") == 0);
  const bool batch = argc == 4 && std::strcmp(argv[1], "--batch") == 0;
  const bool stay = review || batch || (argc >= 2 && std::strcmp(argv[1], "--stay") == 0);
  const QStringList size = stay && !batch && argc == 3
                               ? QString::fromLocal8Bit(argv[2]).split(QLatin1Char('x'))
                               : QStringList();
  if (argc != 2 && !careful_marked && size.size() != 2 && !batch) {
    std::fprintf(stderr,
                 "usage: qinghe-screenshot OUTPUT.png | --save-dialog |"
                 " --careful-marked OUTPUT.png | --stay [WIDTHxHEIGHT] | --review |"
                 " --batch FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  const bool save_dialog = std::strcmp(argv[1], "--save-dialog") == 0;
  const char* const output = argv[argc - 1];
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  qinghe::InstallChineseTranslations(application);
  qinghe::InstallShellHooks();
  const QString program_dir = QStringLiteral(QINGHE_PROGRAM_DIR);
  QFile sample(program_dir + QStringLiteral("/sample_article.html"));
  if (!sample.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "qinghe-screenshot: cannot read %s\n", qPrintable(sample.fileName()));
    return 1;
  }
  const QByteArray article = sample.readAll();

  qinghe::OnlineSettings online;
  online.check_at_start = false;
  qinghe::MainWindow window(program_dir, online);
  QEventLoop loaded;
  QObject::connect(window.EditorPane().page(), &QWebEnginePage::loadFinished, &loaded,
                   &QEventLoop::quit);
  if (const qinghe::Status opened = window.RunCreatedSequence(); !opened.ok()) {
    std::fprintf(stderr, "qinghe-screenshot: %s\n", opened.message().c_str());
    return 1;
  }
  if (size.size() == 2) {
    window.setGeometry(qinghe::StartGeometry(window.screen()->availableGeometry(),
                                             QSize(size[0].toInt(), size[1].toInt())));
  }
  window.show();
  loaded.exec();
  window.Bridge().SetEditorHtml(article.toStdString());
  if (careful_marked) {
    window.findChild<QComboBox*>(QStringLiteral("组合框_模式选择"))->setCurrentIndex(1);
    for (QAction* action : window.findChild<QMenu*>(QStringLiteral("设置菜单"))->actions()) {
      if (action->text() == QStringLiteral("标出改动")) action->setChecked(true);
    }
  }
  window.findChild<QAbstractButton*>(QStringLiteral("按钮_生成伪原创"))->click();
  Settle(1500);
  if (save_dialog) {
    window.findChild<QAbstractButton*>(QStringLiteral("按钮_保存网页"))->click();
    return 0;
  }
  if (review) {
    // A click in the middle of the first exchanged word.
    QVariant centre;
    QEventLoop asked;
    window.ResultPane().page()->runJavaScript(
        QStringLiteral("(function(r) { return [r.left + r.width / 2, r.top + r.height / 2]; })("
                       "document.querySelector('span[data-qinghe-mark]').getBoundingClientRect())"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
          centre = value;
          asked.quit();
        });
    asked.exec();
    const QVariantList xy = centre.toList();
    QWidget* inside = window.ResultPane().focusProxy();
    if (xy.size() == 2 && inside != nullptr) {
      const QPointF at(xy[0].toDouble(), xy[1].toDouble());
      const QPointF global = window.ResultPane().mapToGlobal(at);
      for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, inside->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(inside, &click);
      }
    }
  }
  if (batch) {
    const qinghe::BatchFolders folders{QString::fromLocal8Bit(argv[2]),
                                       QString::fromLocal8Bit(argv[3]), true};
    window.SetBatchFolderDialog([folders](QWidget*) { return folders; });
    QTimer::singleShot(0, &window, &qinghe::MainWindow::RewriteFolder);
  }
  if (stay) return QApplication::exec();

  // The window as the screen shows it: the corners outside its shape are transparent.
  QPixmap picture(window.size());
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setClipRegion(window.mask().isEmpty() ? QRegion(window.rect()) : window.mask());
  painter.drawPixmap(0, 0, window.grab());
  painter.end();
  if (!picture.save(QString::fromLocal8Bit(output))) {
    std::fprintf(stderr, "qinghe-screenshot: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
