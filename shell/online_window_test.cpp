// The window's online services against an HTTP server on the loopback address: the update
// check at start-up and on request, the help page and the about page, and the hosts taken
// from the environment.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <memory>
#include <utility>

#include "base/scramble.h"
#include "online/update_check.h"
#include "shell/app.h"
#include "shell/browser_bridge.h"
#include "shell/main_window.h"
#include "store/database_file.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/loopback_http_server.h"

namespace qinghe {

class OnlineWindowTest : public QObject {
  Q_OBJECT

 private:
  struct Shown {
    QString title, text;
    bool modal = false;
  };

  // Starts a server that publishes `version` (plain, scrambled on the way) and serves a
  // help page at /help.
  void Serve(const std::string& version) {
    server_ = std::make_unique<LoopbackHttpServer>([version](const std::string& request) {
      if (request.starts_with("GET /help ")) {
        return LoopbackHttpServer::Reply(
            LoopbackHttpServer::Response("<html><head><title>help page</title></head><body>help"
                                         "<img src=\"/help-picture.png\"></body></html>",
                                         "200 OK", "text/html"));
      }
      if (!request.starts_with("GET /0vovororiz/build.txt ")) {
        return LoopbackHttpServer::Reply(LoopbackHttpServer::Response("", "404 Not Found"));
      }
      return LoopbackHttpServer::Reply(LoopbackHttpServer::Response(Unscramble(version)));
    });
  }

  // Starts a server that answers every request with `reply`.
  void ServeReply(LoopbackHttpServer::Reply reply) {
    server_ = std::make_unique<LoopbackHttpServer>([reply](const std::string&) { return reply; });
  }

  std::unique_ptr<MainWindow> OpenWindow(bool check_at_start, std::string help_url = "") {
    OnlineSettings online;
    online.update_host = server_->address();
    online.help_url = help_url.empty() ? "http://" + server_->address() + "/help" : help_url;
    online.check_at_start = check_at_start;
    online.update_deadline = std::chrono::milliseconds(1500);
    online.help_deadline = std::chrono::milliseconds(1500);
    auto window = std::make_unique<MainWindow>(dir_.path(), online);
    [&] { QVERIFY(window->RunCreatedSequence().ok()); }();
    window->show();
    return window;
  }

  // The markup the result pane shows. A read that fails fails the test with its message
  // (and gives the empty text) instead of ending the test program.
  static GbkText ResultMarkup(MainWindow& window) {
    Result<GbkText> read = window.Bridge().GetPaneOuterHtml(window.ResultPane());
    if (read.ok()) return std::move(read).value();
    QTest::qFail(read.status().message().c_str(), __FILE__, __LINE__);
    return GbkText();
  }

  // Closes every message box as soon as it is shown, recording it.
  void CloseMessageBoxes() {
    connect(&closer_, &QTimer::timeout, this, [this] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        shown_.push_back({box->windowTitle(), box->text(), box->isModal()});
        box->accept();
      }
    });
    closer_.start(20);
  }

  QTemporaryDir dir_;
  std::unique_ptr<LoopbackHttpServer> server_;
  QTimer closer_;
  std::vector<Shown> shown_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    const Result<ByteSeq> image = BuildDatabaseImage({}, kDatabasePassword);
    QVERIFY(image.ok());
    QFile file(dir_.filePath(QString::fromLatin1(kDatabaseFileName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image->data(), static_cast<qint64>(image->size()));
    file.close();
    InstallShellHooks();
    CloseMessageBoxes();
  }

  void cleanup() {
    shown_.clear();
    QFile::remove(dir_.filePath(QString::fromLatin1(kUpdaterFileName)));
    QFile::remove(dir_.filePath(QStringLiteral("updater_args")));
  }

  void startupCheckIsSilentWhenTheVersionIsCurrent() {
    Serve("3.0");
    auto window = OpenWindow(true);
    QTRY_COMPARE(server_->requests().size(), std::size_t{1});
    QVERIFY(server_->requests()[0].starts_with("GET /0vovororiz/build.txt HTTP/1.1\r\n"));
    QTest::qWait(300);
    QVERIFY(shown_.empty());
  }

  // A newer version at start-up: told without a modal box; the updater is missing, which
  // is said too, and the program goes on.
  void startupCheckTellsOfANewVersionWithoutBlockingTheWindow() {
    Serve("3.1");
    auto window = OpenWindow(true);
    QTRY_COMPARE(shown_.size(), std::size_t{2});
    QCOMPARE(shown_[0].title, QStringLiteral("升级"));
    QCOMPARE(shown_[0].text, QStringLiteral("发现有新版本，点击确实更新软件"));
    QVERIFY(!shown_[0].modal);
    QCOMPARE(shown_[1].text, QStringLiteral("无法启动升级程序：") +
                                 dir_.filePath(QString::fromLatin1(kUpdaterFileName)));
    QVERIFY(window->isVisible());
  }

  // The check the user asks for runs beside the window: the call returns at once, the
  // window says that it is checking and refuses a second check meanwhile, and the answer
  // comes within the deadline, as a modal box that tells what the check found.
  void menuCheckNeverFreezesTheWindowAndTellsWhatItFound_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("current") << 0 << QStringLiteral("当前版本已是最新版，无须更新");
    QTest::newRow("never answers") << 1 << QStringLiteral("无法连接升级服务器，请稍后再试");
    QTest::newRow("slow drip") << 2 << QStringLiteral("无法连接升级服务器，请稍后再试");
    QTest::newRow("error page") << 3
                                << QStringLiteral(
                                       "升级服务器的回答不是版本号（HTTP 404），请稍后再试");
  }
  void menuCheckNeverFreezesTheWindowAndTellsWhatItFound() {
    QFETCH(int, kind);
    QFETCH(QString, told);
    if (kind == 0) Serve("3.0");
    if (kind == 1) ServeReply(LoopbackHttpServer::Silence());
    if (kind == 2) {
      LoopbackHttpServer::Reply drip("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" +
                                     std::string(5000, ' '));
      drip.drip = std::chrono::milliseconds(50);
      ServeReply(drip);
    }
    if (kind == 3) ServeReply(LoopbackHttpServer::Response(Unscramble("999"), "404 Not Found"));
    auto window = OpenWindow(false);
    auto* checking = window->findChild<QLabel*>(QStringLiteral("标签_升级"));
    QVERIFY(checking != nullptr);
    QElapsedTimer clock;
    clock.start();
    window->CheckForUpdateOnRequest();
    QVERIFY(clock.elapsed() < 500);
    QVERIFY(window->IsCheckingForUpdate());
    QVERIFY(checking->isVisible());
    QCOMPARE(checking->text(), QStringLiteral("正在检查新版本…"));
    window->CheckForUpdateOnRequest();  // refused while the first runs
    QTRY_COMPARE_WITH_TIMEOUT(shown_.size(), std::size_t{1}, 5000);
    QVERIFY(clock.elapsed() < 4000);
    QCOMPARE(shown_[0].title, QStringLiteral("升级"));
    QCOMPARE(shown_[0].text, told);
    QVERIFY(shown_[0].modal);
    QTRY_VERIFY(!window->IsCheckingForUpdate());
    QVERIFY(!checking->isVisible());
    QCOMPARE(server_->requests().size(), std::size_t{1});
  }

  // A newer version on request: the message, then the updater with "/vuv", then the program
  // ends with status 0.
  void menuCheckStartsTheUpdaterAndEndsTheProgram() {
    Serve("3.1");
    const QString updater = dir_.filePath(QString::fromLatin1(kUpdaterFileName));
    QFile script(updater);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n")
                     .arg(dir_.filePath(QStringLiteral("updater_args")))
                     .toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    auto window = OpenWindow(false);
    QTimer::singleShot(0, window.get(), [&] { window->CheckForUpdateOnRequest(); });
    QTimer::singleShot(20000, this, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(shown_.size(), std::size_t{1});
    QCOMPARE(shown_[0].text, QStringLiteral("发现有新版本，点击确实更新软件"));
    QFile args(dir_.filePath(QStringLiteral("updater_args")));
    QTRY_VERIFY(args.exists());
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll(), QByteArray("/vuv\n"));
  }

  // A help page that cannot be loaded (nothing listens there; a server that never answers)
  // is replaced by a page of ours that says so and gives the address.
  void unloadableHelpPageIsSaidSo_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("refused") << true;
    QTest::newRow("never answers") << false;
  }
  void unloadableHelpPageIsSaidSo() {
    QFETCH(bool, refused);
    ServeReply(LoopbackHttpServer::Silence());
    ClosedLoopbackPort closed;
    const std::string help =
        "http://" + (refused ? closed.address() : server_->address()) + "/archiver/?fid-14.html";
    auto window = OpenWindow(false, help);
    // A read while the page loads waits for the load: a short limit keeps the polls short.
    window->Bridge().SetTimeLimit(std::chrono::seconds(2));
    window->ShowHelpPage();
    QCOMPARE(window->findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->currentIndex(), 1);
    // While the page loads a read may find no document yet.
    const auto shown = [&] {
      const Result<GbkText> html = window->Bridge().GetPaneOuterHtml(window->ResultPane());
      return html.ok() ? GbkToQString(*html) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(QStringLiteral("无法打开在线帮助")), 10000);
    const QString page = GbkToQString(ResultMarkup(*window));
    QVERIFY2(page.contains(QString::fromStdString(help).replace(QStringLiteral("&"),
                                                                QStringLiteral("&amp;"))),
             qPrintable(page));
  }

  // The hosts of the online services may come from the environment; one that is no host is
  // not used.
  void hostsComeFromTheEnvironment() {
    qputenv("QINGHE_UPDATE_HOST", "127.0.0.1:8081");
    qputenv("QINGHE_HELP_HOST", "help.example:8082");
    OnlineSettings online = OnlineSettingsFromEnvironment();
    QCOMPARE(online.update_host, std::string("127.0.0.1:8081"));
    QCOMPARE(online.help_url, std::string("http://help.example:8082/archiver/?fid-14.html"));
    qputenv("QINGHE_UPDATE_HOST", "bad host/x");
    qunsetenv("QINGHE_HELP_HOST");
    online = OnlineSettingsFromEnvironment();
    qunsetenv("QINGHE_UPDATE_HOST");
    QCOMPARE(online.update_host, std::string(kUpdateHost));
    QCOMPARE(online.help_url, "http://" + std::string(kHelpHost) + "/archiver/?fid-14.html");
  }

  void helpPageOpensInTheResultPane() {
    Serve("3.0");
    auto window = OpenWindow(false);
    QSignalSpy loaded(window->ResultPane().page(), &QWebEnginePage::loadFinished);
    window->ShowHelpPage();
    QCOMPARE(window->findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->currentIndex(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
    QCOMPARE(window->ResultPane().title(), QStringLiteral("help page"));
    // A web page: its pictures load.
    const auto asked_for_picture = [&] {
      for (const std::string& request : server_->requests()) {
        if (request.starts_with("GET /help-picture.png ")) return true;
      }
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(asked_for_picture(), 10000);
  }

  // A rewrite's result (and the about page) asks no web server for anything: an article's
  // pictures, styles, fonts, frames and media stay where they are.
  void resultFetchesNothingFromTheWeb() {
    Serve("3.0");
    auto window = OpenWindow(false);
    const QString at = QStringLiteral("http://") + QString::fromStdString(server_->address());
    const QString article =
        QStringLiteral(
            "<style>@font-face { font-family: f; src: url(%1/font.woff); }"
            " body { font-family: f; background: url(%1/background.png); }"
            " @import url(%1/imported.css);</style>"
            "<link rel=\"stylesheet\" href=\"%1/style.css\">"
            "<link rel=\"prefetch\" href=\"%1/prefetch\">"
            "<p>文章<img src=\"%1/picture.png\" srcset=\"%1/picture2.png 2x\"></p>"
            "<iframe src=\"%1/frame.html\"></iframe><video src=\"%1/video.mp4\" autoplay>"
            "</video><audio src=\"%1/audio.mp3\" autoplay></audio>"
            "<object data=\"%1/object.swf\"></object><embed src=\"%1/embed.swf\">"
            "<table background=\"%1/table.png\"><tr><td>格</td></tr></table>"
            "<input type=\"image\" src=\"%1/input.png\">"
            "<meta http-equiv=\"refresh\" content=\"0; url=%1/refresh\">")
            .arg(at);
    QSignalSpy loaded(window->ResultPane().page(), &QWebEnginePage::loadFinished);
    window->Bridge().ShowResultHtml(Gbk(article.toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 10000);  // the blank page and the result
    QTest::qWait(1500);
    QCOMPARE(server_->requests().size(), std::size_t{0});
    QVERIFY(GbkToQString(ResultMarkup(*window)).contains(QStringLiteral("文章")));
  }

  void aboutPageShowsTheVersionAndIsTheSameTwice() {
    Serve("3.0");
    auto window = OpenWindow(false);
    window->ShowAboutPage();
    QCOMPARE(window->findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->currentIndex(), 1);
    const GbkText first = ResultMarkup(*window);
    const QString page = GbkToQString(first);
    QVERIFY(page.contains(QStringLiteral("青禾文章改写器")));
    QVERIFY(page.contains(QString::fromLatin1(kVersion)));
    QVERIFY(!page.contains(QStringLiteral("版本号")));
    window->findChild<QTabWidget*>(QStringLiteral("高级选择夹1"))->setCurrentIndex(0);
    window->ShowAboutPage();
    QCOMPARE(ResultMarkup(*window), first);
  }
};

}  // namespace qinghe

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  qinghe::OnlineWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "online_window_test.moc"
