// The main window with its real browser panes, the editor page and a small word database.
#include "shell/main_window.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include "base/scramble.h"
#include "codepage/cp936.h"
#include "codepage/text_encoding.h"
#include "engine/reorder.h"
#include "engine/script_convert.h"
#include "session/rewrite_session.h"
#include "shell/app.h"
#include "shell/browser_bridge.h"
#include "shell/change_review.h"
#include "shell/picture_button.h"
#include "shell/window_shape.h"
#include "store/database.h"
#include "store/database_file.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/window_test_util.h"

// The failure seam of this test program: while armed, every request of the main thread for
// at least `g_fail_from` bytes fails as an exhausted heap would; every other request is
// served by malloc. Other threads (the browser engine's) never see a failure.
namespace {
std::atomic<std::size_t> g_fail_from{0};
std::atomic<std::thread::id> g_failing_thread{};
}  // namespace

void* operator new(std::size_t size) {
  const std::size_t fail_from = g_fail_from.load(std::memory_order_relaxed);
  if (fail_from != 0 && size >= fail_from &&
      std::this_thread::get_id() == g_failing_thread.load()) {
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace qinghe {
namespace {

const QString kEditorTitle = QStringLiteral("文章编辑区");

// The data-ran-* markers that the hostile article's scripts would set on a document.
const QString kMarkersScript = QStringLiteral(
    "(function(doc) { return doc.documentElement.getAttributeNames()"
    ".filter(function(n) { return n.indexOf('data-ran-') === 0; }).sort().join(' '); })(%1)");

// Stands in for the desktop's browser: records the addresses it is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  template <typename T>
  T* Control(const char* name) {
    return FindControl<T>(*window_, name);
  }

  // Runs `statement` on the program's database through a connection of its own.
  void ProgramSql(const char* statement) {
    const QString path = program_dir_.filePath(QString::fromLatin1(kDatabaseFileName));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // The first column of the first row of `query` on the program's database, as text.
  QString ProgramQuery(const char* query) {
    const QString path = program_dir_.filePath(QString::fromLatin1(kDatabaseFileName));
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    QString result;
    if (sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
      result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
  }

  // Watches for the next message box: keeps its title and text and closes it; `first` runs
  // as soon as the box is there.
  void CatchNextMessage(
      QTimer& poll, QString& title, QString& text, std::function<void()> first = [] {}) {
    connect(&poll, &QTimer::timeout, this, [&poll, &title, &text, first = std::move(first)] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      first();
      title = box->windowTitle();
      text = box->text();
      box->accept();
      poll.stop();
    });
    poll.start(20);
  }

  // Sets the options, puts `article` into the editor and clicks the rewrite button; checks
  // what every rewrite leaves behind and returns the result pane's whole markup.
  GbkText Rewrite(const GbkText& article) {
    window_->Bridge().SetEditorHtml(article);
    const GbkText before = window_->Bridge().GetEditorHtml().value();
    QTest::mouseClick(Control<PictureButton>("按钮_生成伪原创"), Qt::LeftButton);
    [&] {
      QCOMPARE(Control<QTabWidget>("高级选择夹1")->currentIndex(), 1);
      QVERIFY(!Control<QLabel>("图片框_Loading")->isVisible());
      QVERIFY(!window_->IsBusy());
      QCOMPARE(window_->Bridge().GetEditorHtml().value(), before);
    }();
    return window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value();
  }

  void SetOptions(bool traditional, bool reverse, bool output_traditional, bool shuffle) {
    (traditional ? Control<QRadioButton>("单选框_繁体") : Control<QRadioButton>("单选框_简体"))
        ->setChecked(true);
    Control<QCheckBox>("选择框_打乱顺序")->setChecked(reverse);
    Control<QCheckBox>("选择框_生成繁体")->setChecked(output_traditional);
    Control<QCheckBox>("选择框_句子打乱")->setChecked(shuffle);
  }

  QTemporaryDir program_dir_;
  std::unique_ptr<MainWindow> window_;
  QPoint start_position_;

  // Runs qinghe-cli rewrite with `flags` on the program's database, `article` on its
  // standard input, and gives what it wrote on standard output; fails the test unless it
  // ends with status 0.
  void RewriteWithCommandLine(const GbkText& article, const QStringList& flags,
                              QByteArray& output) {
    QProcess cli;
    cli.start(qEnvironmentVariable("QINGHE_BIN_DIR") + QStringLiteral("/qinghe-cli"),
              QStringList{QStringLiteral("rewrite"), QStringLiteral("--db"),
                          program_dir_.filePath(QString::fromLatin1(kDatabaseFileName))} +
                  flags);
    QVERIFY(cli.waitForStarted());
    cli.write(article.data(), static_cast<qint64>(article.size()));
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    output = cli.readAllStandardOutput();
  }

 private slots:
  void initTestCase() {
    QVERIFY(program_dir_.isValid());
    const QString bin = qEnvironmentVariable("QINGHE_BIN_DIR");
    QVERIFY(QDir(program_dir_.path()).mkdir(QStringLiteral("HTMLedit")));
    QVERIFY(QFile::copy(bin + QStringLiteral("/HTMLedit/HtmlEdit.htm"),
                        program_dir_.filePath(QStringLiteral("HTMLedit/HtmlEdit.htm"))));
    WriteDatabase(program_dir_.filePath(QString::fromLatin1(kDatabaseFileName)),
                  {{QStringLiteral("美丽"), QStringLiteral("漂亮")},
                   {QStringLiteral("快乐"), QStringLiteral("高兴")}});

    InstallShellHooks();
    OnlineSettings offline;  // no server is asked: the online services have their own test
    offline.update_host = "127.0.0.1:9";
    offline.help_url = "http://127.0.0.1:9/help";
    offline.check_at_start = false;
    window_ = std::make_unique<MainWindow>(program_dir_.path(), offline);
    start_position_ = window_->pos();
    QSignalSpy loaded(window_->EditorPane().page(), &QWebEnginePage::loadFinished);
    QVERIFY(window_->RunCreatedSequence().ok());
    window_->show();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(window_->EditorPane().title(), kEditorTitle);
  }

  void cleanupTestCase() { window_.reset(); }

  void cleanup() {
    SetOptions(false, false, false, false);
    if (window_->isMaximized()) window_->showNormal();
    window_->resize(640, 480);
    window_->move(start_position_);
  }

  void windowProperties() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("青禾文章改写器"));
    QVERIFY(window_->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The layout is the least size and the start size; the window may grow.
    QCOMPARE(window_->minimumSize(), QSize(640, 480));
    QCOMPARE(window_->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(window_->size(), QSize(640, 480));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(start_position_, QPoint(screen.left() + (screen.width() - 640) / 2,
                                     screen.top() + (screen.height() - 480) / 2));
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QVERIFY(window_->isVisible());
  }

  // The mask gives one run per row: 5, 3, 2, 1, 1 pixels off each side on the five rows
  // nearest the top and the bottom edge, the full width elsewhere.
  void shapeFollowsTheMask() {
    const std::vector<QRect> runs = MaskRuns(QImage(QStringLiteral(":/pictures/mask.gif")));
    QCOMPARE(runs.size(), std::size_t{480});
    const int inset[] = {5, 3, 2, 1, 1};
    for (int y = 0; y < 480; ++y) {
      const int edge_row = std::min(y, 479 - y);
      const int side = edge_row < 5 ? inset[edge_row] : 0;
      QCOMPARE(runs[static_cast<std::size_t>(y)], QRect(side, y, 640 - 2 * side, 1));
    }

    const QRegion shape = window_->mask();
    for (const QPoint outside : {QPoint(0, 0), QPoint(4, 0), QPoint(635, 0), QPoint(639, 479),
                                 QPoint(0, 4), QPoint(2, 1), QPoint(0, 477)}) {
      QVERIFY2(!shape.contains(outside),
               qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
    }
    for (const QPoint inside : {QPoint(5, 0), QPoint(634, 0), QPoint(3, 1), QPoint(1, 3),
                                QPoint(0, 5), QPoint(639, 474), QPoint(5, 479), QPoint(320, 240)}) {
      QVERIFY2(shape.contains(inside),
               qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    }
  }

  void shapeRunsAreMaximal() {
    QImage mask(6, 2, QImage::Format_RGB32);
    mask.fill(kMaskKeyColour);
    for (const QPoint inside : {QPoint(0, 0), QPoint(2, 0), QPoint(3, 0), QPoint(5, 1)}) {
      mask.setPixel(inside, qRgb(0, 0, 0));
    }
    mask.setPixel(1, 1, qRgb(254, 0, 255));  // close to the key, but not the key: inside
    const std::vector<QRect> expected = {QRect(0, 0, 1, 1), QRect(2, 0, 2, 1), QRect(1, 1, 1, 1),
                                         QRect(5, 1, 1, 1)};
    QCOMPARE(MaskRuns(mask), expected);
    QVERIFY(MaskRegion(QImage()).isEmpty());
    QImage all_key(4, 4, QImage::Format_RGB32);
    all_key.fill(kMaskKeyColour);
    QVERIFY(MaskRegion(all_key).isEmpty());
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");  // empty: the window
    QTest::addColumn<QRect>("place");
    const QString window;
    const QString options = QStringLiteral("分组框1");
    const struct {
      const char* name;
      QString container;
      QRect place;
    } table[] = {
        {"按钮_新建页面", window, {19, 39, 29, 28}},
        {"按钮_打开网页", window, {56, 39, 29, 28}},
        {"按钮_保存网页", window, {96, 39, 29, 28}},
        {"按钮_复制返回编辑", window, {136, 39, 29, 28}},
        {"按钮_返回编辑", window, {176, 39, 29, 28}},
        {"按钮_设置", window, {545, 12, 17, 17}},
        {"按钮_最小化窗口", window, {575, 12, 17, 17}},
        {"按钮_退出程序", window, {603, 12, 17, 17}},
        {"超级链接框1", window, {544, 48, 80, 16}},
        {"标签_改动", window, {216, 46, 320, 16}},
        {"高级选择夹1", window, {16, 80, 608, 333}},
        {"互联网浏览器1", QStringLiteral("tab 0"), {}},  // their page less a pixel each side
        {"互联网浏览器2", QStringLiteral("tab 1"), {}},
        {"图片框_Loading", window, {264, 248, 100, 9}},
        {"分组框1", window, {16, 416, 504, 52}},
        {"按钮_制作替换", options, {8, 13, 80, 30}},
        {"按钮_替换内容", options, {96, 13, 80, 30}},
        {"单选框_简体", options, {184, 16, 48, 24}},
        {"单选框_繁体", options, {232, 16, 48, 24}},
        {"选择框_打乱顺序", options, {288, 8, 48, 24}},
        {"选择框_句子打乱", options, {288, 30, 72, 20}},
        {"选择框_生成繁体", options, {336, 8, 72, 24}},
        {"组合框_模式选择", options, {416, 16, 80, 20}},
        {"按钮_生成伪原创", window, {535, 429, 80, 30}},
    };
    for (const auto& row : table) {
      QTest::newRow(row.name) << QString::fromUtf8(row.name) << row.container << row.place;
    }
  }

  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, place);
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QWidget* expected_parent = window_.get();
    auto* tabs = Control<QTabWidget>("高级选择夹1");
    if (container == QStringLiteral("tab 0")) expected_parent = tabs->widget(0);
    if (container == QStringLiteral("tab 1")) expected_parent = tabs->widget(1);
    if (container == QStringLiteral("分组框1")) expected_parent = Control<QGroupBox>("分组框1");
    QCOMPARE(control->parentWidget(), expected_parent);
    if (place.isNull()) {
      // A page is laid out when it is shown.
      tabs->setCurrentIndex(tabs->indexOf(expected_parent));
      place = expected_parent->rect().adjusted(1, 1, -1, -1);
    }
    const QRect geometry = control->geometry();
    tabs->setCurrentIndex(0);
    QCOMPARE(geometry, place);
    if (auto* button = qobject_cast<PictureButton*>(control)) {
      QCOMPARE(button->CurrentPicture().size(), place.size());
    }
  }

  void controlsWhenTheWindowOpens() {
    auto* tabs = Control<QTabWidget>("高级选择夹1");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), kEditorTitle);
    QCOMPARE(tabs->tabText(1), QStringLiteral("伪原创区"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The tab bar shows the panes' names; the pages fill the rest of the tab control.
    QVERIFY(tabs->tabBar()->isVisible());
    QCOMPARE(tabs->widget(0)->width(), 608);
    QCOMPARE(tabs->widget(0)->height(), 333 - tabs->tabBar()->height());
    QVERIFY(!Control<QLabel>("图片框_Loading")->isVisible());
    QVERIFY(Control<QLabel>("图片框_Loading")->movie()->isValid());
    QCOMPARE(Control<QLabel>("图片框_Loading")->movie()->frameCount(), 13);
    QVERIFY(Control<QGroupBox>("分组框1")->title().isEmpty());
    const struct {
      const char* name;
      const char* caption;
      bool checked;
    } options[] = {{"单选框_简体", "简体", true},
                   {"单选框_繁体", "繁体", false},
                   {"选择框_打乱顺序", "打乱", false},
                   {"选择框_句子打乱", "句子打乱", false},
                   {"选择框_生成繁体", "生成繁体", false}};
    for (const auto& option : options) {
      auto* button = Control<QAbstractButton>(option.name);
      QCOMPARE(button->text(), QString::fromUtf8(option.caption));
      QCOMPARE(button->isChecked(), option.checked);
    }
    auto* mode = Control<QComboBox>("组合框_模式选择");
    QCOMPARE(mode->count(), 2);
    QCOMPARE(mode->itemText(0), QStringLiteral("正常模式"));
    QCOMPARE(mode->itemText(1), QStringLiteral("精准模式"));
    QCOMPARE(mode->currentIndex(), 0);
    QVERIFY(!mode->isEditable());
    QCOMPARE(window_->Bridge().GetEditorHtml().value(), GbkText());
    // The editor page's own script runs: it has made the article editable.
    QCOMPARE(
        Evaluate(*window_->EditorPane().page(), QStringLiteral("frames[0].document.designMode"))
            .toString(),
        QStringLiteral("on"));
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
             DocumentWith(QString()));
    QCOMPARE(Control<QLabel>("超级链接框1")->text(),
             QStringLiteral("<a href=\"https://qinghe.app\">qinghe.app</a>"));
  }

  // Both modes rewrite the article; the careful one leaves markup alone. The figures of the
  // exchange appear in the tool bar's free stretch, over no other control.
  void modesAndTheFiguresOfARewrite_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("result");
    QTest::newRow("normal") << 0 << QStringLiteral("<p title=\"漂亮\">漂亮的花，很高兴</p>");
    QTest::newRow("careful") << 1 << QStringLiteral("<p title=\"美丽\">漂亮的花，很高兴</p>");
  }
  void modesAndTheFiguresOfARewrite() {
    QFETCH(int, mode);
    QFETCH(QString, result);
    SetOptions(false, false, false, false);
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(mode);
    const GbkText rewritten = Rewrite(Gbk("<p title=\"美丽\">美丽的花，很快乐</p>"));
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(0);
    QCOMPARE(rewritten, DocumentWith(result));
    // 美丽 and 快乐: 2 exchanged words, 4 of the 8 characters of article text. Each of the
    // 4 shingles of five characters (美丽的花，… 花，很快乐) holds a changed character: 0%.
    auto* figures = Control<QLabel>("标签_改动");
    QVERIFY(figures->isVisible());
    QCOMPARE(figures->text(), QStringLiteral("替换 2 处 · 改动 50.0% · 相似度 0%"));
    // 美丽的花开在春天的山上 → 漂亮的花开在春天的山上: 2 of 11 characters changed; of the 7
    // shingles of each (starting at characters 0..6) those starting at 2..6 are kept, so 5
    // of 7 + 7 − 5 = 9 are shared: 55.5…% → 55%.
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(mode);
    Rewrite(Gbk("<p>美丽的花开在春天的山上</p>"));
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(0);
    QCOMPARE(figures->text(), QStringLiteral("替换 1 处 · 改动 18.2% · 相似度 55%"));
    // The longest figures fit the label.
    figures->setText(QStringLiteral("替换 10000 处 · 改动 100.0% · 相似度 100%"));
    QVERIFY(figures->fontMetrics().horizontalAdvance(figures->text()) <= figures->width());
    for (const QWidget* other : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == figures || !other->isVisible()) continue;
      QVERIFY2(!other->geometry().intersects(figures->geometry()), qPrintable(other->objectName()));
    }
  }

  // "保护词设置…" shows the stored words one a line and stores what is accepted; the words
  // then stay in both modes.
  void protectedWordsAreEditedAndKept() {
    QAction* edit = nullptr;
    for (QAction* action : Control<QMenu>("设置菜单")->actions()) {
      if (action->text() == QStringLiteral("保护词设置…")) edit = action;
    }
    QVERIFY(edit != nullptr);
    // Opens the dialog, checks its text, puts `text` in and accepts or cancels.
    const auto answer = [&](const QString& shown, const QString& text, bool accept) {
      bool seen = false;
      QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->objectName(), QStringLiteral("保护词设置"));
        auto* words = dialog->findChild<QPlainTextEdit*>(QStringLiteral("保护词"));
        QVERIFY(words != nullptr);
        QCOMPARE(words->toPlainText(), shown);
        words->setPlainText(text);
        seen = true;
        accept ? dialog->accept() : dialog->reject();
      });
      edit->trigger();
      QVERIFY(seen);
    };
    answer(QString(), QStringLiteral(" 美丽 \n\n快乐\n"), true);
    answer(QStringLiteral("美丽\n快乐"), QStringLiteral("不存"), false);
    SetOptions(false, false, false, false);
    for (const int mode : {0, 1}) {
      Control<QComboBox>("组合框_模式选择")->setCurrentIndex(mode);
      QCOMPARE(Rewrite(Gbk("<p>美丽，快乐</p>")),
               DocumentWith(QStringLiteral("<p>美丽，快乐</p>")));
    }
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(0);
    answer(QStringLiteral("美丽\n快乐"), QString(), true);
    QCOMPARE(Rewrite(Gbk("<p>美丽，快乐</p>")), DocumentWith(QStringLiteral("<p>漂亮，高兴</p>")));

    // Another window stores a word while this window's dialog is open: both words stay.
    const std::string database =
        program_dir_.filePath(QString::fromLatin1(kDatabaseFileName)).toStdString();
    QTimer::singleShot(0, this, [&] {
      Result<std::unique_ptr<RewriteSession>> other = RewriteSession::Open(database);
      QVERIFY(other.ok());
      QVERIFY((*other)->ChangeProtectedWords({Gbk("天气")}, {}).ok());
    });
    answer(QString(), QStringLiteral("开心"), true);
    Result<std::unique_ptr<RewriteSession>> check = RewriteSession::Open(database);
    QVERIFY(check.ok());
    const Result<const std::vector<GbkText>*> stored = (*check)->StoredProtectedWords();
    QVERIFY(stored.ok());
    QCOMPARE(**stored, (std::vector<GbkText>{Gbk("天气"), Gbk("开心")}));
    answer(QStringLiteral("天气\n开心"), QString(), true);
  }

  // Characters that code page 936 cannot write in a protected word: the dialog stores them as
  // themselves, shows them again, and the word protects its place in both modes.
  void protectedWordsWithOtherCharacters_data() { AddOtherCharacterRows(); }

  void protectedWordsWithOtherCharacters() {
    QFETCH(QString, character);
    QFETCH(bool, through_panes);
    QAction* edit = nullptr;
    for (QAction* action : Control<QMenu>("设置菜单")->actions()) {
      if (action->text() == QStringLiteral("保护词设置…")) edit = action;
    }
    QVERIFY(edit != nullptr);
    // Blanks around a word are dropped: the character stands inside.
    const QString word = QStringLiteral("美丽") + character + QStringLiteral("花");
    // Opens the dialog and gives its text, putting `text` in and accepting when given.
    const auto dialog = [&](const std::optional<QString>& text) {
      QString shown;
      QTimer::singleShot(0, this, [&] {
        auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(open != nullptr);
        auto* words = open->findChild<QPlainTextEdit*>(QStringLiteral("保护词"));
        shown = words->document()->toRawText();
        if (text) words->setPlainText(*text);
        text ? open->accept() : open->reject();
      });
      edit->trigger();
      return shown;
    };
    dialog(word);
    QCOMPARE(ProgramQuery("SELECT group_concat(typeof(a) || ':' || a, '|') FROM bh"),
             QStringLiteral("text:") + word);
    QCOMPARE(dialog(std::nullopt), word);
    if (through_panes) {
      SetOptions(false, false, false, false);
      for (const int mode : {0, 1}) {
        Control<QComboBox>("组合框_模式选择")->setCurrentIndex(mode);
        const GbkText result = Rewrite(QStringToGbk(QStringLiteral("<p>%1，美丽</p>").arg(word)));
        QCOMPARE(GbkToQString(result),
                 GbkToQString(DocumentWith(QStringLiteral("<p>%1，漂亮</p>"))).arg(word));
      }
      Control<QComboBox>("组合框_模式选择")->setCurrentIndex(0);
    }
    dialog(QString());
  }

  void radioButtonsFormOneGroup() {
    QTest::mouseClick(Control<QRadioButton>("单选框_繁体"), Qt::LeftButton);
    QVERIFY(Control<QRadioButton>("单选框_繁体")->isChecked());
    QVERIFY(!Control<QRadioButton>("单选框_简体")->isChecked());
    QTest::mouseClick(Control<QRadioButton>("单选框_简体"), Qt::LeftButton);
    QVERIFY(!Control<QRadioButton>("单选框_繁体")->isChecked());
  }

  void tooltips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    const struct {
      const char* name;
      const char* tip;
    } table[] = {{"按钮_新建页面", "新建（Ctrl+N）"},
                 {"按钮_打开网页", "打开（Ctrl+O）"},
                 {"按钮_保存网页", "保存（Ctrl+Shift+S；Ctrl+S 存回打开的文件）"},
                 {"按钮_退出程序", "退出"},
                 {"按钮_最小化窗口", "最小化"},
                 {"按钮_返回编辑", "返回继续编辑（Ctrl+Tab）"},
                 {"按钮_复制返回编辑", "复制返回继续编辑"},
                 {"按钮_设置", "设置："},
                 {"按钮_制作替换", "制作替换："},
                 {"按钮_替换内容", "替换内容："},
                 {"单选框_简体", "简体"},
                 {"单选框_繁体", "繁体"},
                 {"选择框_打乱顺序", "段落倒过来"},
                 {"选择框_生成繁体", "生成繁体："},
                 {"选择框_句子打乱", "句子打乱："},
                 {"组合框_模式选择", "正常模式："},
                 {"组合框_模式选择", "精准模式："},
                 {"按钮_生成伪原创", "生成伪原创（F5 或 Ctrl+Enter）"}};
    for (const auto& row : table) {
      QTest::newRow(row.tip) << QString::fromUtf8(row.name) << QString::fromUtf8(row.tip);
    }
  }

  // Every control of the bottom bar and the tool bar says what it does (the tip holds the
  // text of the table); each mode of the mode box says what it does as well.
  void tooltips() {
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QVERIFY2(window_->findChild<QWidget*>(name)->toolTip().contains(tip), qPrintable(name));
    auto* mode = Control<QComboBox>("组合框_模式选择");
    for (int i = 0; i < mode->count(); ++i) {
      QVERIFY(mode->itemData(i, Qt::ToolTipRole)
                  .toString()
                  .startsWith(mode->itemText(i) + QStringLiteral("：")));
    }
  }

  // The window grows by its edges and by a double click on its background: the panes take
  // the extra room, the bottom bar and the title bar's buttons keep their distance from
  // the right and bottom edges, the shape follows. It never shrinks below its layout, and
  // maximised it fills the screen without a shape.
  void resizingGivesThePanesTheRoom() {
    Control<QTabWidget>("高级选择夹1")->setCurrentIndex(0);  // the page shown is laid out
    window_->resize(1000, 700);
    QCOMPARE(window_->size(), QSize(1000, 700));
    const struct {
      const char* name;
      QRect place;
    } places[] = {
        {"高级选择夹1", {16, 80, 968, 553}},     {"分组框1", {16, 636, 864, 52}},
        {"按钮_生成伪原创", {895, 649, 80, 30}}, {"按钮_设置", {905, 12, 17, 17}},
        {"按钮_最小化窗口", {935, 12, 17, 17}},  {"按钮_退出程序", {963, 12, 17, 17}},
        {"超级链接框1", {904, 48, 80, 16}},      {"按钮_新建页面", {19, 39, 29, 28}},
        {"按钮_制作替换", {8, 13, 80, 30}},      {"图片框_Loading", {444, 358, 100, 9}},
    };
    for (const auto& row : places) QCOMPARE(Control<QWidget>(row.name)->geometry(), row.place);
    QTRY_COMPARE(window_->EditorPane().width(), 966);
    const QRegion shape = window_->mask();
    for (const QPoint outside : {QPoint(0, 0), QPoint(999, 0), QPoint(999, 699), QPoint(0, 699),
                                 QPoint(995, 0), QPoint(999, 696)}) {
      QVERIFY2(!shape.contains(outside),
               qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
    }
    for (const QPoint inside : {QPoint(5, 0), QPoint(994, 0), QPoint(999, 5), QPoint(500, 350),
                                QPoint(999, 694), QPoint(5, 699)}) {
      QVERIFY2(shape.contains(inside),
               qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    }

    // Dragging the right edge of the background, where no control lies.
    const QPoint edge(997, 300);
    QVERIFY(window_->childAt(edge) == nullptr);
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(window_.get(), edge + QPoint(-100, 0));
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, edge + QPoint(-100, 0));
    QCOMPARE(window_->size(), QSize(900, 700));

    window_->resize(300, 200);
    QCOMPARE(window_->size(), QSize(640, 480));
    QCOMPARE(Control<QWidget>("按钮_生成伪原创")->geometry(), QRect(535, 429, 80, 30));
    QCOMPARE(window_->mask(), MaskRegion(QImage(QStringLiteral(":/pictures/mask.gif"))));

    const QPoint title_bar(400, 20);
    QVERIFY(window_->childAt(title_bar) == nullptr);
    QTest::mouseDClick(window_.get(), Qt::LeftButton, {}, title_bar);
    QTRY_VERIFY(window_->isMaximized());
    const QRect screen = window_->screen()->availableGeometry();
    QTRY_COMPARE(window_->size(), screen.size());
    QVERIFY(window_->mask().isEmpty());
    QCOMPARE(Control<QWidget>("按钮_退出程序")->x(), screen.width() - 37);
    QTest::mouseDClick(window_.get(), Qt::LeftButton, {}, title_bar);
    QTRY_VERIFY(!window_->isMaximized());
    QTRY_COMPARE(window_->size(), QSize(640, 480));
    QVERIFY(!window_->mask().isEmpty());
  }

  // Where the window opens: its layout's size, centred; on a screen with less room (1280 x
  // 800 at twice the scale is 640 x 400) as large as the room and wholly on it.
  void startGeometry_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << QRect(640, 300, 640, 480);
    QTest::newRow("1280x800 at scale 2") << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
    QTest::newRow("panel on top") << QRect(0, 30, 800, 570) << QRect(80, 75, 640, 480);
    QTest::newRow("second screen, small") << QRect(1920, 0, 600, 800) << QRect(1920, 160, 600, 480);
  }
  void startGeometry() {
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(StartGeometry(available, QSize(640, 480)), expected);
  }

  // The picture keeps its upper left and lower right parts and repeats the line before the
  // split; smaller, the lower right part is drawn over the rest.
  void stretchedPicture() {
    QImage picture(3, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) picture.setPixel(x, y, qRgb(x * 100, y * 100, 7));
    }
    const QImage grown = StretchedPicture(picture, QSize(5, 4), QPoint(2, 2));
    const int source_x[] = {0, 1, 1, 1, 2};
    const int source_y[] = {0, 1, 1, 2};
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        QCOMPARE(grown.pixel(x, y), picture.pixel(source_x[x], source_y[y]));
      }
    }
    const QImage shrunk = StretchedPicture(picture, QSize(2, 3), QPoint(2, 2));
    QCOMPARE(shrunk.pixel(0, 0), picture.pixel(0, 0));
    QCOMPARE(shrunk.pixel(1, 2), picture.pixel(2, 2));
    QCOMPARE(shrunk.pixel(1, 0), picture.pixel(2, 0));
  }

  void resizeEdges() {
    const QSize size(100, 80);
    QCOMPARE(ResizeEdgesAt({50, 40}, size, 6), Qt::Edges());
    QCOMPARE(ResizeEdgesAt({0, 40}, size, 6), Qt::Edges(Qt::LeftEdge));
    QCOMPARE(ResizeEdgesAt({99, 79}, size, 6), Qt::Edges(Qt::RightEdge | Qt::BottomEdge));
    QCOMPARE(ResizeEdgesAt({5, 0}, size, 6), Qt::Edges(Qt::LeftEdge | Qt::TopEdge));
    const QRect start(100, 100, 640, 480);
    const QSize least(640, 480);
    QCOMPARE(ResizedGeometry(start, Qt::RightEdge | Qt::BottomEdge, {50, 20}, least),
             QRect(100, 100, 690, 500));
    QCOMPARE(ResizedGeometry(start, Qt::LeftEdge | Qt::TopEdge, {-50, -20}, least),
             QRect(50, 80, 690, 500));
    // Never below the least size, and the opposite edges stay.
    QCOMPARE(ResizedGeometry(start, Qt::LeftEdge, {200, 0}, least), start);
    QCOMPARE(ResizedGeometry(start, Qt::BottomEdge, {0, -200}, least), start);
  }

  // F5 and Ctrl+Enter rewrite, F1 shows the help page, wherever the focus is in the window.
  void keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Enter, keypad")
        << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
  }
  void keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    auto* tabs = Control<QTabWidget>("高级选择夹1");
    window_->Bridge().SetEditorHtml(Gbk("<p>美丽</p>"));
    window_->Bridge().ShowResultHtml(GbkText());
    tabs->setCurrentIndex(0);
    Control<QCheckBox>("选择框_生成繁体")->setFocus();
    QTest::keyClick(window_.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(tabs->currentIndex(), 1);
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
             DocumentWith(QStringLiteral("<p>漂亮</p>")));

    tabs->setCurrentIndex(0);
    QTest::keyClick(window_.get(), Qt::Key_F1);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(window_->ResultPane().url(), QUrl(QStringLiteral("http://127.0.0.1:9/help")));
  }

  // The Tab key goes from the tool bar through the panes and the bottom bar to the title
  // bar's buttons, picture buttons included.
  void tabOrder() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    Control<QWidget>("按钮_新建页面")->setFocus();
    QStringList visited;
    for (int i = 0; i < 40 && visited.size() < 40; ++i) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus != nullptr);
      // A part of a control (the tab bar of the tab control) counts as the control.
      while ((focus->objectName().isEmpty() ||
              focus->objectName().startsWith(QStringLiteral("qt_"))) &&
             focus->parentWidget() != nullptr) {
        focus = focus->parentWidget();
      }
      if (visited.isEmpty() || visited.last() != focus->objectName())
        visited << focus->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected = {
        QStringLiteral("按钮_新建页面"),   QStringLiteral("按钮_打开网页"),
        QStringLiteral("按钮_保存网页"),   QStringLiteral("按钮_复制返回编辑"),
        QStringLiteral("按钮_返回编辑"),   QStringLiteral("高级选择夹1"),
        QStringLiteral("按钮_制作替换"),   QStringLiteral("按钮_替换内容"),
        QStringLiteral("单选框_简体"),     QStringLiteral("选择框_打乱顺序"),
        QStringLiteral("选择框_句子打乱"), QStringLiteral("选择框_生成繁体"),
        QStringLiteral("组合框_模式选择"), QStringLiteral("按钮_生成伪原创"),
        QStringLiteral("按钮_设置"),       QStringLiteral("按钮_最小化窗口"),
        QStringLiteral("按钮_退出程序")};
    // In this order, each once before the next.
    qsizetype at = 0;
    for (const QString& name : expected) {
      at = visited.indexOf(name, at);
      QVERIFY2(at >= 0, qPrintable(name + QStringLiteral(" in ") + visited.join(QLatin1Char(' '))));
    }
  }

  // The figures describe the article that was rewritten: a new article, an opened one or
  // typing in the editor hides them.
  void figuresGoWhenTheArticleChanges() {
    const UnsavedWorkDiscarder discarder;  // 新建 and the dropped file replace the article
    auto* figures = Control<QLabel>("标签_改动");
    Rewrite(Gbk("<p>美丽</p>"));
    QVERIFY(figures->isVisible());
    QTest::mouseClick(Control<PictureButton>("按钮_新建页面"), Qt::LeftButton);
    QVERIFY(!figures->isVisible());

    Rewrite(Gbk("<p>美丽</p>"));
    QVERIFY(figures->isVisible());
    const QString file = program_dir_.filePath(QStringLiteral("opened.html"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("<p>x</p>");
    out.close();
    window_->OpenDroppedFile(file);
    QVERIFY(!figures->isVisible());

    Rewrite(Gbk("<p>美丽</p>"));
    Control<QTabWidget>("高级选择夹1")->setCurrentIndex(0);
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->EditorPane().setFocus();
    QWidget* typing = window_->EditorPane().focusProxy();
    QVERIFY(typing != nullptr);
    QTest::keyClick(typing, Qt::Key_Left);  // moving the caret and copying change nothing
    QTest::keyClick(typing, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(figures->isVisible());
    QTest::keyClick(typing, Qt::Key_A);
    QVERIFY(!figures->isVisible());
  }

  // Ticking "标出改动" after a rewrite shows the highlights at once; unticking takes them
  // away. 替换内容 shows the editor, whose article it changed.
  void markingAndReplacingActAtOnce() {
    QAction* mark = nullptr;
    for (QAction* action : Control<QMenu>("设置菜单")->actions()) {
      if (action->text() == QStringLiteral("标出改动")) mark = action;
    }
    QVERIFY(mark != nullptr && !mark->isChecked());
    const QString count_marks = QStringLiteral(
        "Array.from(document.querySelectorAll('span[data-qinghe-mark]'))"
        ".filter(s => s.style.backgroundColor !== '').length");
    QWebEnginePage& result = *window_->ResultPane().page();
    const GbkText plain = Rewrite(Gbk("<p>美丽的花</p>"));
    QCOMPARE(Evaluate(result, count_marks).toInt(), 0);
    mark->setChecked(true);
    QCOMPARE(Evaluate(result, count_marks).toInt(), 1);
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(), plain);
    mark->setChecked(false);
    QCOMPARE(Evaluate(result, count_marks).toInt(), 0);
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(), plain);

    // After the about page the result pane shows no rewrite, and the tick leaves it be.
    window_->ShowAboutPage();
    const GbkText about = window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value();
    mark->setChecked(true);
    mark->setChecked(false);
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(), about);

    QCOMPARE(Control<QTabWidget>("高级选择夹1")->currentIndex(), 1);
    QTest::mouseClick(Control<PictureButton>("按钮_替换内容"), Qt::LeftButton);
    QCOMPARE(Control<QTabWidget>("高级选择夹1")->currentIndex(), 0);
  }

  // 审阅改动: hovering an exchanged word shows the original; a click on it offers the
  // original and the other words of the list; a choice changes the shown result, what
  // saving and copying take, and the figures.
  void reviewAnExchangedWord() {
    // A second partner of 美丽, for this test only.
    const auto hex = [](const char* utf8) {
      return QByteArray::fromStdString(Unscramble(Gbk(utf8))).toHex().toStdString();
    };
    const std::string pair =
        "INSERT INTO ck (no, a, b) VALUES (3, x'" + hex("美丽") + "', x'" + hex("秀丽") + "')";
    ProgramSql(pair.c_str());
    QWebEnginePage& result = *window_->ResultPane().page();
    Rewrite(Gbk("<p>美丽的花，很快乐</p>"));
    auto* figures = Control<QLabel>("标签_改动");
    // Both words exchanged: none of the four five-character runs of 美丽的花，很快乐 is left.
    QCOMPARE(figures->text(), QStringLiteral("替换 2 处 · 改动 50.0% · 相似度 0%"));
    const QString first_mark = QStringLiteral("document.querySelector('span[data-qinghe-mark]')");
    QCOMPARE(Evaluate(result, first_mark + QStringLiteral(".title")).toString(),
             QStringLiteral("原词：美丽"));
    const QString word = Evaluate(result, first_mark + QStringLiteral(".textContent")).toString();

    // A click in the middle of the word opens its menu.
    const QVariantList box =
        Evaluate(result, QStringLiteral("(function(r) { return [r.left + r.width / 2, r.top + "
                                        "r.height / 2]; })(%1.getBoundingClientRect())")
                             .arg(first_mark))
            .toList();
    QCOMPARE(box.size(), 2);
    const QPoint centre(qRound(box[0].toDouble()), qRound(box[1].toDouble()));
    QWidget* inside = window_->ResultPane().focusProxy();
    QVERIFY(inside != nullptr);
    QTest::mouseClick(inside, Qt::LeftButton, {}, inside->mapFrom(&window_->ResultPane(), centre));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = window_->ResultPane().findChild<QMenu*>(QStringLiteral("审阅菜单"))) !=
                nullptr);
    QStringList offered;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) offered << action->text();
    }
    // 美丽 is paired with 漂亮 and 秀丽: the one not shown is offered besides the original.
    const QString other =
        word == QStringLiteral("漂亮") ? QStringLiteral("秀丽") : QStringLiteral("漂亮");
    QCOMPARE(offered, (QStringList{QStringLiteral("恢复原词“美丽”"),
                                   QStringLiteral("换成“%1”").arg(other)}));
    menu->actions().first()->trigger();
    menu->close();
    QTRY_COMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
                 DocumentWith(QStringLiteral("<p>美丽的花，很高兴</p>")));
    // 美丽的花，很高兴 shares 美丽的花， and 丽的花，很 with the original: 2 of 6 runs.
    QCOMPARE(figures->text(), QStringLiteral("替换 1 处 · 改动 25.0% · 相似度 33%"));

    // The other candidate counts as a replacement again.
    window_->findChild<ChangeReview*>()->Choose(0, Gbk(other.toStdString()));
    QTRY_COMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
                 DocumentWith(QStringLiteral("<p>%1的花，很高兴</p>").arg(other)));
    // 秀丽的花，很高兴 shares only 丽的花，很 with the original: 1 of 7 runs.
    QCOMPARE(figures->text(), QStringLiteral("替换 2 处 · 改动 50.0% · 相似度 14%"));
    ProgramSql("DELETE FROM ck WHERE no = 3");
  }

  // Esc during a rewrite ends it: the result pane keeps what it showed and the figures say
  // so. With no rewrite running Esc does nothing, and the next rewrite runs whole.
  void escapeEndsARewrite() {
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->Bridge().ShowResultHtml(Gbk("<p>旧的结果</p>"));
    const GbkText shown = window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value();
    window_->Bridge().SetEditorHtml(Gbk("<p>美丽</p>"));
    // The key comes while the rewrite reads the article, which lets the window handle events.
    QTimer::singleShot(0, this, [this] { QTest::keyClick(window_.get(), Qt::Key_Escape); });
    QTest::mouseClick(Control<PictureButton>("按钮_生成伪原创"), Qt::LeftButton);
    QCOMPARE(Control<QLabel>("标签_改动")->text(), QStringLiteral("改写已取消"));
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(), shown);
    QVERIFY(!Control<QLabel>("图片框_Loading")->isVisible());
    QVERIFY(!window_->IsBusy());

    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QVERIFY(window_->isVisible());
    QCOMPARE(Rewrite(Gbk("<p>美丽</p>")), DocumentWith(QStringLiteral("<p>漂亮</p>")));
  }

  void pictureButtonShowsItsState() {
    const auto filled = [](QColor colour) {
      QPixmap picture(10, 10);
      picture.fill(colour);
      return picture;
    };
    PictureButton::Pictures pictures{filled(Qt::red), filled(Qt::green), filled(Qt::blue), {}};
    QWidget parent;
    PictureButton button(pictures, &parent);
    button.setGeometry(0, 0, 10, 10);
    parent.show();
    const auto shows = [&](QColor colour) {
      return button.CurrentPicture().toImage().pixelColor(5, 5) == colour;
    };
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QVERIFY(shows(Qt::red));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    QVERIFY(shows(Qt::green));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(shows(Qt::blue));
    // Released elsewhere: no click.
    QTest::mouseMove(&button, QPoint(30, 30));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 30));
    QCOMPARE(clicks.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(&button, Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(shows(Qt::red));
    // No disabled picture: the normal one; and a disabled button does not click.
    button.setEnabled(false);
    QVERIFY(shows(Qt::red));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicks.count(), 1);
  }

  void settingsMenuOpensUnderItsButton() {
    window_->move(0, 0);
    QString entries;
    QPoint position;
    QTimer::singleShot(0, this, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      QCOMPARE(menu->objectName(), QStringLiteral("设置菜单"));
      position = menu->pos();
      for (const QAction* action : menu->actions()) {
        entries += action->isSeparator() ? QStringLiteral("-|") : action->text() + QLatin1Char('|');
      }
      menu->close();
    });
    QTest::mouseClick(Control<PictureButton>("按钮_设置"), Qt::LeftButton);
    QCOMPARE(entries, QStringLiteral("在线升级|-|保护词设置…|批量改写…|标出改动|-|在线帮助|关于|"));
    QCOMPARE(position, QPoint(545, 29));
  }

  void draggingMovesTheWindow_data() {
    QTest::addColumn<QString>("handle");  // empty: the window's background
    QTest::addColumn<QPoint>("press");    // in the handle
    QTest::newRow("background") << QString() << QPoint(300, 20);
    QTest::newRow("group box") << QStringLiteral("分组框1") << QPoint(200, 46);
    QTest::newRow("loading strip") << QStringLiteral("图片框_Loading") << QPoint(50, 4);
  }

  void draggingMovesTheWindow() {
    QFETCH(QString, handle);
    QFETCH(QPoint, press);
    QWidget* target = handle.isEmpty() ? window_.get() : window_->findChild<QWidget*>(handle);
    const bool was_visible = target->isVisible();
    target->show();
    QCOMPARE(target->childAt(press), nullptr);
    window_->move(100, 50);
    QTest::mousePress(target, Qt::LeftButton, {}, press);
    QTest::mouseMove(target, press + QPoint(30, 20));
    QTest::mouseRelease(target, Qt::LeftButton, {}, press + QPoint(30, 20));
    target->setVisible(was_visible);
    QCOMPARE(window_->pos(), QPoint(130, 70));
  }

  void pressOnACheckBoxTicksItAndDoesNotMove() {
    window_->move(100, 50);
    auto* box = Control<QCheckBox>("选择框_打乱顺序");
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(8, 12));
    QTest::mouseMove(box, QPoint(38, 32));
    QTest::mouseMove(box, QPoint(8, 12));
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(8, 12));
    QVERIFY(box->isChecked());
    QCOMPARE(window_->pos(), QPoint(100, 50));
  }

  void hyperlinkOpensTheMakersAddress() {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    auto* link = Control<QLabel>("超级链接框1");
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, link->height() / 2));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl(QStringLiteral("https://qinghe.app"))});
  }

  void switchPaneAlternatesTheTabs() {
    auto* tabs = Control<QTabWidget>("高级选择夹1");
    tabs->setCurrentIndex(0);
    QTest::mouseClick(Control<PictureButton>("按钮_返回编辑"), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 1);
    QTest::mouseClick(Control<PictureButton>("按钮_返回编辑"), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 0);
  }

  void rewrite_data() {
    QTest::addColumn<QString>("article");
    QTest::addColumn<bool>("traditional");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("output_traditional");
    QTest::addColumn<QString>("result_body");
    QTest::newRow("simplified") << QStringLiteral("<p>花很美丽，人很快乐。</p>") << false << false
                                << false << QStringLiteral("<p>花很漂亮，人很高兴。</p>");
    QTest::newRow("traditional") << QStringLiteral("<p>花很美麗，人很快樂。</p>") << true << false
                                 << false << QStringLiteral("<p>花很漂亮，人很高興。</p>");
    QTest::newRow("traditional, output traditional")
        << QStringLiteral("<p>花很美麗，人很快樂。</p>") << true << false << true
        << QStringLiteral("<p>花很漂亮，人很高興。</p>");
    QTest::newRow("output traditional")
        << QStringLiteral("<p>花很美丽，人很快乐。</p>") << false << false << true
        << QStringLiteral("<p>花很漂亮，人很高興。</p>");
    QTest::newRow("reverse paragraphs")
        << QStringLiteral("第一段很美丽<br>第二段很快乐") << false << true << false
        << QStringLiteral("第二段很高兴<br>第一段很漂亮<br>");
    QTest::newRow("empty editor") << QString() << false << false << false << QString();
  }

  void rewrite() {
    QFETCH(QString, article);
    QFETCH(bool, traditional);
    QFETCH(bool, reverse);
    QFETCH(bool, output_traditional);
    QFETCH(QString, result_body);
    SetOptions(traditional, reverse, output_traditional, false);
    QCOMPARE(Rewrite(Gbk(article.toStdString())), DocumentWith(result_body));
  }

  void rewriteShufflesSentences() {
    SetOptions(false, false, false, true);
    const GbkText result = Rewrite(Gbk("一句很美丽。二句很快乐。三句。"));
    // The sentences of the exchanged text, in the order of the shuffle, each followed by
    // "。" and a line break (which the browser keeps as a line feed).
    const QStringList sentences = {QStringLiteral("一句很漂亮"), QStringLiteral("二句很高兴"),
                                   QStringLiteral("三句")};
    QCOMPARE(RandomOrder().size(), std::size_t{3});
    QString body;
    for (const std::int32_t number : RandomOrder()) {
      body += sentences[number - 1] + QStringLiteral("。\n");
    }
    QCOMPARE(result, DocumentWith(body));
  }

  // They travel as escapes (text_encoding.h), in text and in <style> alike.
  void charactersOutsideCodePage936SurviveExactly() {
    const GbkText article = Utf8ToCarried("<p>笑😀</p><style>p::after{content:\"😀\"}</style>");
    window_->Bridge().SetEditorHtml(article);
    QCOMPARE(window_->Bridge().GetEditorHtml().value(), article);
    QCOMPARE(Evaluate(*window_->EditorPane().page(),
                      QStringLiteral("frames[0].document.body.textContent"))
                 .toString(),
             QStringLiteral("笑😀p::after{content:\"😀\"}"));
    QCOMPARE(CarriedToUtf8(Rewrite(article)),
             "<html><head></head><body><p>笑😀</p><style>p::after{content:\"😀\"}</style>"
             "</body></html>");
  }

  // Every command clicked while a rewrite runs (inside the bridge's wait for the editor's
  // article) changes nothing; afterwards all of them work again.
  void commandsAreRefusedWhileARewriteRuns() {
    window_->Bridge().SetEditorHtml(Gbk("<p>花很美丽。</p>"));
    auto* rewrite = Control<PictureButton>("按钮_生成伪原创");
    auto* tabs = Control<QTabWidget>("高级选择夹1");
    auto* loading = Control<QLabel>("图片框_Loading");
    auto* mode = Control<QComboBox>("组合框_模式选择");
    const char* const commands[] = {
        "按钮_新建页面", "按钮_打开网页", "按钮_保存网页", "按钮_复制返回编辑", "按钮_返回编辑",
        "按钮_设置",     "按钮_退出程序", "按钮_制作替换", "按钮_替换内容",     "按钮_生成伪原创"};
    tabs->setCurrentIndex(1);
    bool checked = false;
    QTimer::singleShot(0, this, [&] {
      QVERIFY(window_->IsBusy());
      QVERIFY(loading->isVisible());
      for (const char* name : commands) {
        auto* button = Control<PictureButton>(name);
        QVERIFY2(!button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
      }
      QVERIFY(!mode->isEnabled());
      QVERIFY(!window_->close());  // the system's close, too
      // No menu opened, the window is still there, and no second run switched the tabs
      // (which would have left tab 1 and no strip).
      QVERIFY(QApplication::activePopupWidget() == nullptr);
      QVERIFY(window_->isVisible());
      QCOMPARE(tabs->currentIndex(), 0);
      QVERIFY(loading->isVisible());
      QVERIFY(window_->IsBusy());
      // The options stay open: a change now takes effect in this run.
      QVERIFY(Control<QCheckBox>("选择框_生成繁体")->isEnabled());
      checked = true;
    });
    QTest::mouseClick(rewrite, Qt::LeftButton);
    QVERIFY(checked);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(!loading->isVisible());
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
             DocumentWith(QStringLiteral("<p>花很漂亮。</p>")));
    for (const char* name : commands) QVERIFY2(Control<PictureButton>(name)->isEnabled(), name);
    QVERIFY(mode->isEnabled());
    // The switch works again.
    QTest::mouseClick(Control<PictureButton>("按钮_返回编辑"), Qt::LeftButton);
    QCOMPARE(tabs->currentIndex(), 0);
  }

  // A word table that cannot be read: the store's reason in a message box, the result pane
  // as it was; once the table is back the next rewrite works.
  void unreadableWordTableShowsTheReason() {
    const QString path = program_dir_.filePath(QString::fromLatin1(kDatabaseFileName));
    QCOMPARE(Rewrite(Gbk("<p>美丽</p>")), DocumentWith(QStringLiteral("<p>漂亮</p>")));
    ProgramSql("ALTER TABLE ck RENAME TO ck_away");
    QString title, text;
    QTimer poll;
    CatchNextMessage(poll, title, text);
    window_->Bridge().SetEditorHtml(Gbk("<p>快乐</p>"));
    QTest::mouseClick(Control<PictureButton>("按钮_生成伪原创"), Qt::LeftButton);
    QTRY_VERIFY(!title.isEmpty());
    ProgramSql("ALTER TABLE ck_away RENAME TO ck");
    QCOMPARE(title, QStringLiteral("错误"));
    QCOMPARE(text, path + QStringLiteral(": table ck: no such table: ck"));
    QVERIFY(!window_->IsBusy());
    QVERIFY(!Control<QLabel>("图片框_Loading")->isVisible());
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
             DocumentWith(QStringLiteral("<p>漂亮</p>")));
    QCOMPARE(Rewrite(Gbk("<p>快乐</p>")), DocumentWith(QStringLiteral("<p>高兴</p>")));
  }

  // A rewrite that runs out of memory (here: the word table holds a word too big for what
  // is left) shows a message and leaves the editor and the result pane as they were.
  void rewriteOutOfMemoryChangesNothing() {
    QCOMPARE(Rewrite(Gbk("<p>美丽</p>")), DocumentWith(QStringLiteral("<p>漂亮</p>")));
    // A word of 32 MB of "0" bytes (a blob of zero bytes would read as the empty word).
    ProgramSql(
        "INSERT INTO ck (no, a, b) VALUES (3, CAST(hex(zeroblob(16777216)) AS BLOB), x'41')");
    QString title, text;
    QTimer poll;
    CatchNextMessage(poll, title, text, [] { g_fail_from = 0; });  // the box may need memory
    const GbkText article = Gbk("<p>快乐</p>");
    window_->Bridge().SetEditorHtml(article);
    const GbkText editor_before = window_->Bridge().GetEditorHtml().value();
    g_failing_thread = std::this_thread::get_id();
    g_fail_from = 16u << 20;
    QTest::mouseClick(Control<PictureButton>("按钮_生成伪原创"), Qt::LeftButton);
    g_fail_from = 0;
    QTRY_VERIFY(!title.isEmpty());
    ProgramSql("DELETE FROM ck WHERE no = 3");
    QCOMPARE(title, QStringLiteral("错误"));
    QCOMPARE(text, QStringLiteral("内存不足，无法完成改写。"));
    QVERIFY(!window_->IsBusy());
    QVERIFY(!Control<QLabel>("图片框_Loading")->isVisible());
    QCOMPARE(window_->Bridge().GetEditorHtml().value(), editor_before);
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(),
             DocumentWith(QStringLiteral("<p>漂亮</p>")));
    QCOMPARE(Rewrite(article), DocumentWith(QStringLiteral("<p>高兴</p>")));
  }

  // The window and qinghe-cli run the same session: one article, the same options, the
  // same bytes, in both modes.
  void windowAndCommandLineGiveTheSameResult_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("flags");
    QTest::newRow("normal") << 0 << QStringList();
    QTest::newRow("careful") << 1 << QStringList{QStringLiteral("--careful")};
  }
  void windowAndCommandLineGiveTheSameResult() {
    QFETCH(int, mode);
    QFETCH(QStringList, flags);
    SetOptions(false, true, true, false);
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(mode);
    const GbkText article = Gbk("<p title=\"美丽\">第一段很美丽</p><br><p>第二段很快乐</p>");
    window_->Bridge().SetEditorHtml(article);
    const GbkText read = window_->Bridge().GetEditorHtml().value();
    QByteArray from_cli;
    RewriteWithCommandLine(
        read, QStringList{QStringLiteral("--reverse"), QStringLiteral("--to-traditional")} + flags,
        from_cli);
    QVERIFY(from_cli.contains(ConvertScript(Gbk("漂亮"), 4).c_str()));
    // The result pane shows the window's result as it shows the tool's bytes.
    const GbkText from_window = Rewrite(article);
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(0);
    window_->Bridge().ShowResultHtml(std::string(from_cli.constData(), from_cli.size()));
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(), from_window);
    // Only the normal mode rewrites the attribute value; the careful mode leaves markup as it
    // stands, also when it converts the script.
    QVERIFY(!from_cli.contains(ConvertScript(Gbk("title=\"美丽\""), 4).c_str()));
    QCOMPARE(from_cli.contains(Gbk("title=\"美丽\"").c_str()), mode == 1);
  }

  // The careful mode with every combination of the options, the shuffle with one seed: the
  // window and qinghe-cli --careful give the same bytes.
  void carefulWindowAndCommandLineAgreeOnEveryOption_data() {
    QTest::addColumn<int>("options");
    for (int options = 0; options < 16; ++options) {
      QTest::newRow(QByteArray::number(options).constData()) << options;
    }
  }
  void carefulWindowAndCommandLineAgreeOnEveryOption() {
    QFETCH(int, options);
    const bool traditional = options & 1, reverse = options & 2, output_traditional = options & 4,
               shuffle = options & 8;
    SetOptions(traditional, reverse, output_traditional, shuffle);
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(1);
    const GbkText article =
        Gbk("<h1>标题很美丽</h1>\n<p title=\"美丽\">第一段很美丽。头发很快乐。</p>\n"
            "<p>第二段<strong>很<em>快乐</em></strong>。<a href=\"x\">这只猫</a>。</p>\n"
            "<h2>小节</h2>\n<ul><li>一。</li><li>二。三。</li></ul>");
    window_->Bridge().SetEditorHtml(article);
    const GbkText read = window_->Bridge().GetEditorHtml().value();
    QStringList flags{QStringLiteral("--careful"), QStringLiteral("--seed"), QStringLiteral("7")};
    if (traditional) flags << QStringLiteral("--traditional");
    if (reverse) flags << QStringLiteral("--reverse");
    if (output_traditional) flags << QStringLiteral("--to-traditional");
    if (shuffle) flags << QStringLiteral("--shuffle");
    QByteArray from_cli;
    RewriteWithCommandLine(read, flags, from_cli);
    QVERIFY(from_cli.contains(Gbk("title=\"美丽\"").c_str()));
    SetTickSource([] { return 7u; });
    RestartRandomSequence();
    const GbkText from_window = Rewrite(article);
    SetTickSource(nullptr);
    Control<QComboBox>("组合框_模式选择")->setCurrentIndex(0);
    window_->Bridge().ShowResultHtml(std::string(from_cli.constData(), from_cli.size()));
    QCOMPARE(window_->Bridge().GetPaneOuterHtml(window_->ResultPane()).value(), from_window);
  }

  // Every way an article could run a script, in the editor pane and, after a rewrite, in
  // the result pane. A page with the browser's default settings runs every one of them,
  // which shows that the markers would appear if a pane let them run.
  void hostileArticleRunsNothing() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QSignalSpy requests(&server, &QTcpServer::newConnection);
    const QString away = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString mark =
        QStringLiteral("top.document.documentElement.setAttribute('data-ran-%1', '1')");
    const QString payload =
        QStringLiteral("<p>正文</p><script>%1</script>").arg(mark.arg(QStringLiteral("script"))) +
        QStringLiteral("<img src=\"x\" onerror=\"%1\">").arg(mark.arg(QStringLiteral("img"))) +
        QStringLiteral("<svg onload=\"%1\"></svg>").arg(mark.arg(QStringLiteral("svg"))) +
        QStringLiteral("<iframe srcdoc=\"<script>%1</script>\"></iframe>")
            .arg(mark.arg(QStringLiteral("srcdoc"))) +
        QStringLiteral("<a id=\"js\" href=\"javascript:%1\">js</a>")
            .arg(mark.arg(QStringLiteral("link"))) +
        QStringLiteral("<a id=\"away\" href=\"%1link\">away</a>").arg(away);
    const QString refresh =
        QStringLiteral("<meta http-equiv=\"refresh\" content=\"0; url=%1refresh\">").arg(away);
    const QString expected_markers =
        QStringLiteral("data-ran-img data-ran-link data-ran-script data-ran-srcdoc data-ran-svg");
    const QString click_links = QStringLiteral(
        "(function(doc) { doc.getElementById('js').click(); doc.getElementById('away').click();"
        " return true; })(%1)");

    window_->Bridge().SetEditorHtml(Gbk((refresh + payload).toStdString()));
    const GbkText article = window_->Bridge().GetEditorHtml().value();
    QVERIFY(article.find("data-ran-script") != std::string::npos);
    QWebEnginePage& editor = *window_->EditorPane().page();
    Evaluate(editor, click_links.arg(QStringLiteral("frames[0].document")));
    QTest::mouseClick(Control<PictureButton>("按钮_生成伪原创"), Qt::LeftButton);
    QWebEnginePage& result = *window_->ResultPane().page();
    QVERIFY(Evaluate(result, QStringLiteral("document.getElementById('away') !== null")).toBool());
    Evaluate(result, click_links.arg(QStringLiteral("document")));

    // The same article in a page that may run scripts: every marker appears.
    QWebEnginePage control;
    QSignalSpy control_loaded(&control, &QWebEnginePage::loadFinished);
    control.setHtml(payload);
    QTRY_COMPARE_WITH_TIMEOUT(control_loaded.count(), 1, 10000);
    Evaluate(control, QStringLiteral("document.getElementById('js').click(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(
        Evaluate(control, kMarkersScript.arg(QStringLiteral("document"))).toString(),
        expected_markers, 10000);

    QCOMPARE(Evaluate(editor, kMarkersScript.arg(QStringLiteral("document"))).toString(),
             QString());
    QCOMPARE(Evaluate(editor, kMarkersScript.arg(QStringLiteral("frames[0].document"))).toString(),
             QString());
    QCOMPARE(Evaluate(result, kMarkersScript.arg(QStringLiteral("document"))).toString(),
             QString());
    QCOMPARE(window_->EditorPane().title(), kEditorTitle);
    QCOMPARE(window_->Bridge().GetEditorHtml().value(), article);
    QCOMPARE(window_->ResultPane().url(), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(Evaluate(editor, QStringLiteral("frames[0].location.href")).toString(),
             QStringLiteral("about:srcdoc"));
    QCOMPARE(requests.count(), 0);

    // A page that follows links reaches the server, so the silence above is the panes'.
    Evaluate(control, QStringLiteral("document.getElementById('away').click(); true"));
    QTRY_VERIFY_WITH_TIMEOUT(requests.count() > 0, 10000);
  }

  // Without the editor page the window opens all the same; the article cannot be read (an
  // error, not an empty article) and writes to it go nowhere.
  void missingEditorPageCannotBeRead() {
    QTemporaryDir program_dir;
    QVERIFY(program_dir.isValid());
    WriteDatabase(program_dir.filePath(QString::fromLatin1(kDatabaseFileName)), {});
    OnlineSettings offline;
    offline.check_at_start = false;
    MainWindow window(program_dir.path(), offline);
    QSignalSpy loaded(window.EditorPane().page(), &QWebEnginePage::loadFinished);
    QVERIFY(window.RunCreatedSequence().ok());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
    const QString unreadable = QStringLiteral("无法读取文章编辑区：编辑页面没有载入");
    QCOMPARE(QString::fromStdString(window.Bridge().GetEditorHtml().status().message()),
             unreadable);
    window.Bridge().SetEditorHtml(Gbk("<p>文章</p>"));
    QVERIFY(!window.Bridge().GetEditorHtml().ok());
    // A rewrite is refused with the reason.
    window.show();
    QTimer poll;
    QString title;
    QString text;
    CatchNextMessage(poll, title, text);
    QTest::mouseClick(FindControl<PictureButton>(window, "按钮_生成伪原创"), Qt::LeftButton);
    QCOMPARE(text, unreadable);
    QCOMPARE(FindControl<QTabWidget>(window, "高级选择夹1")->currentIndex(), 0);
  }

  void minimiseButton() {
    QTest::mouseClick(Control<PictureButton>("按钮_最小化窗口"), Qt::LeftButton);
    QVERIFY(window_->isMinimized());
    window_->showNormal();
    QVERIFY(!window_->isMinimized());
    QVERIFY(!window_->mask().contains(QPoint(0, 0)));
  }

  // Runs the application's event loop, as the program does, and ends it with the button.
  // The editor is emptied first: with an unsaved article the button asks before it exits.
  void exitButtonEndsTheProgramWithStatusZero() {
    {
      const UnsavedWorkDiscarder discarder;
      QTest::mouseClick(Control<PictureButton>("按钮_新建页面"), Qt::LeftButton);
    }
    QTimer::singleShot(0, this, [&] {
      QTest::mouseClick(Control<PictureButton>("按钮_退出程序"), Qt::LeftButton);
    });
    QTimer::singleShot(20000, this, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window_->isVisible());
  }
};

}  // namespace qinghe

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  qinghe::MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
