// qinghe-replacement-list-screenshot OUTPUT.png: opens the replacement list window on a
// copy of the build's database with a few rows and saves a picture of it. For the
// documentation; it needs a display (for example xvfb-run).
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <tuple>

#include "linkreplace/replacement_list.h"
#include "session/rewrite_session.h"
#include "shell/browser_bridge.h"
#include "shell/replacement_list_window.h"
#include "store/record_cursor.h"

int main(int argc, char** argv) {
  // Exactly one argument, the output path, is accepted; a wrong count exits with 2, apart from the
  // 1 used for failures while running.
  if (argc != 2) {
    std::fprintf(stderr, "usage: qinghe-replacement-list-screenshot OUTPUT.png\n");
    return 2;
  }
  QApplication application(argc, argv);
  // The database is copied into this temporary directory, which is removed when dir goes out of
  // scope, so the rows added below never reach the program directory's copy.
  QTemporaryDir dir;
  const QString db = dir.filePath(QStringLiteral("rizevor.mdb"));
  if (!QFile::copy(QStringLiteral(QINGHE_PROGRAM_DIR "/rizevor.mdb"), db)) {
    std::fprintf(stderr, "qinghe-replacement-list-screenshot: cannot copy the database\n");
    return 1;
  }
  auto session = qinghe::RewriteSession::Open(db.toStdString());
  if (!session.ok()) {
    std::fprintf(stderr, "qinghe-replacement-list-screenshot: %s\n",
                 session.status().message().c_str());
    return 1;
  }
  qinghe::RecordCursor& cursor = (*session)->Cursor();
  const auto gbk = [](const char* text) { return qinghe::QStringToGbk(QString::fromUtf8(text)); };
  (void)qinghe::ReadReplacements(cursor);
  // Three sample rows are added, one with an empty link; the status of each AddReplacement is
  // ignored, so a failed insert only leaves fewer rows in the picture.
  for (const auto& [a, b, c, d] :
       std::initializer_list<std::tuple<const char*, const char*, const char*, bool>>{
           {"优化", "网站优化", "/tag/seo.html", true},
           {"seo", "SEO", "", true},
           {"青禾", "青禾文章改写器", "https://qinghe.app", false}}) {
    (void)qinghe::AddReplacement(cursor, {0, gbk(a), gbk(b), gbk(c), d});
  }

  // The fixed 640×480 frameless owner gives the window a parent of known size; the code never
  // shows the owner itself.
  QWidget owner(nullptr, Qt::Window | Qt::FramelessWindowHint);
  owner.setFixedSize(640, 480);
  qinghe::ReplacementListWindow window(cursor, &owner);
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
  auto* list = window.findChild<QTableWidget*>(QStringLiteral("超级列表框1"));
  // Clicks the centre of the first row's third-column cell to select that row before the 按钮_修改
  // button is pressed; the waits let the event loop handle the click and repaint before the grab.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0, 2)).center());
  QTest::qWait(100);
  window.findChild<QPushButton*>(QStringLiteral("按钮_修改"))->click();
  QTest::qWait(300);
  // grab() renders the window widget alone, without a window frame; a failed save exits with 1.
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "qinghe-replacement-list-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
