// The page commands on the main window with its real browser panes and editor page; the
// file dialog is stood in for by a chooser that answers from a list.
#include "shell/page_commands.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "codepage/cp936.h"
#include "codepage/text_encoding.h"
#include "shell/app.h"
#include "shell/browser_bridge.h"
#include "shell/file_chooser.h"
#include "shell/main_window.h"
#include "shell/picture_button.h"
#include "shell/translations.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/window_test_util.h"

namespace qinghe {
namespace {

const QString kCaption = QStringLiteral("青禾文章改写器");

// Copies every byte of the string by its size, so embedded zero bytes and code page 936 bytes pass
// into the QByteArray unchanged.
QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as a marker text rather than as nothing, so it never
  // compares equal to an expected empty file or to any real content.
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
  return file.readAll();
}

// Opening for writing only replaces the whole file. A failed check records the failure and returns
// from this helper only, while the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// What a message box showed, and the answer it was given.
struct ShownBox {
  QString title;
  QString text;
  // Stays NoIcon unless a box was seen.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  // Left empty when the box has no default button.
  QString default_button;
};

// Watches for the next message box and answers it with the button captioned `answer`
// (the box's only button when `answer` is empty).
class BoxAnswerer : public QObject {
 public:
  // The poll starts at construction, so the answerer must exist before the click that shows the
  // box. The box's modal loop keeps delivering timer events, so the lambda clicks the chosen
  // button while the caller is still inside Click(). Because the poll stops after the first box it
  // handles, one answerer answers one box.
  explicit BoxAnswerer(QString answer = QString()) : answer_(std::move(answer)) {
    connect(&poll_, &QTimer::timeout, this, [this] {
      // Any other modal widget, or none, is ignored until the next tick.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      ShownBox shown{box->windowTitle(), box->text(), box->icon(), {}, {}};
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        shown.buttons.append(button->text());
        // With an empty answer every button matches and the loop keeps the last one, which for a
        // one-button box is its only button. With a caption that no button has, chosen stays null
        // and the box is recorded but left open.
        if (answer_.isEmpty() || button->text() == answer_) chosen = button;
      }
      // A question about unsaved work is the discarder's, unless this answer is its.
      if (shown.buttons.contains(QStringLiteral("不保存")) && !shown.buttons.contains(answer_)) {
        // An empty answer never names 不保存, so such a box is passed over on every tick and the poll
        // keeps running.
        return;
      }
      poll_.stop();
      // The default button is read before the click, while the box still exists.
      if (box->defaultButton() != nullptr) shown.default_button = box->defaultButton()->text();
      seen_ = shown;
      if (chosen != nullptr) chosen->click();
    });
    poll_.start(10);
  }

  // Empty when no box was handled while the answerer lived, which the tests use to show that no
  // question was asked.
  const std::optional<ShownBox>& Seen() const { return seen_; }

 private:
  QString answer_;
  QTimer poll_;
  std::optional<ShownBox> seen_;
};

}  // namespace

// Private slots run as test functions in declaration order and share the one window made in
// initTestCase. Each test therefore starts from the state the previous one left. Several tests end
// with 按钮_新建页面 so that the next one starts from an empty code page 936 article.
class PageCommandsTest : public QObject {
  Q_OBJECT

 private:
  // Looks a control of type T up by its object name inside the window. The names are the window's
  // own, used as they stand.
  template <typename T>
  T* Control(const char* name) {
    return FindControl<T>(*window_, name);
  }

  // Sends a real left mouse click to the picture button, so the command runs exactly as it does
  // for the user.
  void Click(const char* button) {
    QTest::mouseClick(Control<PictureButton>(button), Qt::LeftButton);
  }

  // Index 0 of this tab widget is the editor and 1 is the result, as the per-tab save test shows.
  QTabWidget* Tabs() { return Control<QTabWidget>("高级选择夹1"); }
  BrowserBridge& Bridge() { return window_->Bridge(); }
  // The result pane reads as a whole document, which is why expected markup is wrapped in
  // DocumentWith.
  GbkText Result() { return Bridge().GetPaneOuterHtml(window_->ResultPane()).value(); }

  // The next dialogs answer these paths in turn (nothing: cancelled); every request is
  // kept.
  void AnswerDialogs(std::deque<std::optional<QString>> answers) {
    // Replacing the queue and clearing the requests gives every call a fresh count.
    // requests_.size() after a command is then the number of dialogs that command asked for.
    answers_ = std::move(answers);
    requests_.clear();
    window_->Pages().Chooser().SetDialog([this](QWidget*, const FileDialogRequest& request) {
      requests_.push_back(request);
      // Once the answers run out, every further dialog counts as cancelled instead of failing.
      if (answers_.empty()) return std::optional<QString>();
      std::optional<QString> answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }

  // The widget that takes the keys and drops of a pane, as the user's do.
  static QWidget* Inside(QWebEngineView& pane) {
    // Falls back to the view itself when it has no focus proxy.
    return pane.focusProxy() != nullptr ? pane.focusProxy() : &pane;
  }

  // Every article file lives in one temporary folder, removed when the run ends.
  QString Path(const QString& name) { return files_.filePath(name); }

  // Serves as the program folder the window is built from. initTestCase puts the editor page and
  // the word database into it.
  QTemporaryDir program_dir_;
  QTemporaryDir files_;
  std::unique_ptr<MainWindow> window_;
  // Shared with the dialog lambda that AnswerDialogs installs on the window's chooser.
  std::deque<std::optional<QString>> answers_;
  std::vector<FileDialogRequest> requests_;
  // Off only in the tests of the question itself.
  std::optional<UnsavedWorkDiscarder> discarder_;

 private slots:
  void initTestCase() {
    QVERIFY(program_dir_.isValid());
    QVERIFY(files_.isValid());
    // The editor page is copied from the folder named by QINGHE_BIN_DIR, so the run needs that
    // variable set.
    const QString bin = qEnvironmentVariable("QINGHE_BIN_DIR");
    QVERIFY(QDir(program_dir_.path()).mkdir(QStringLiteral("HTMLedit")));
    QVERIFY(QFile::copy(bin + QStringLiteral("/HTMLedit/HtmlEdit.htm"),
                        program_dir_.filePath(QStringLiteral("HTMLedit/HtmlEdit.htm"))));
    // The database holds one pair, 美丽 and 漂亮. Later tests expect 漂亮 in the result of any article
    // holding 美丽.
    WriteDatabase(program_dir_.filePath(QString::fromLatin1(kDatabaseFileName)),
                  {{QStringLiteral("美丽"), QStringLiteral("漂亮")}});
    InstallShellHooks();
    window_ = std::make_unique<MainWindow>(program_dir_.path());
    // The spy is made before RunCreatedSequence so the editor page's first loadFinished cannot be
    // missed. Waiting for it, for up to 30 s, keeps the tests from touching the editor before its
    // page is there.
    QSignalSpy loaded(window_->EditorPane().page(), &QWebEnginePage::loadFinished);
    QVERIFY(window_->RunCreatedSequence().ok());
    window_->show();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
    // Shortcut and focus tests further on need the window to be the active one.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // From here on, questions about unsaved work are answered by the discarder, and BoxAnswerer
    // leaves such boxes alone.
    discarder_.emplace();
  }

  // Destroys the window while both temporary folders still exist.
  void cleanupTestCase() { window_.reset(); }

  void cleanup() {
    // The reversal test ticks this box. Unticking it after every test, even a failed one, keeps
    // the later rewrites in plain order.
    Control<QCheckBox>("选择框_打乱顺序")->setChecked(false);
    // A command still running at the end of a test would carry over into the next one.
    QVERIFY(!window_->IsBusy());
  }

  // Runs first, while the result pane has never shown a result.
  void copyBackBeforeAnyResultEmptiesTheEditor() {
    // Copying back the never-filled result replaces this article with nothing and goes back to tab
    // 0.
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    Tabs()->setCurrentIndex(1);
    Click("按钮_复制返回编辑");
    QCOMPARE(Bridge().GetEditorHtml().value(), GbkText());
    QCOMPARE(Tabs()->currentIndex(), 0);
  }

  void copyBackPutsTheResultIntoTheEditor() {
    // Puts markup straight into the result pane, without a rewrite.
    Bridge().ShowResultHtml(Gbk("<p>结果</p>"));
    Tabs()->setCurrentIndex(1);
    Click("按钮_复制返回编辑");
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>结果</p>"));
    QCOMPARE(Tabs()->currentIndex(), 0);
  }

  void newPageEmptiesTheEditorAndKeepsTheResult() {
    Bridge().ShowResultHtml(Gbk("<p>结果</p>"));
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    Tabs()->setCurrentIndex(1);
    Click("按钮_新建页面");
    QCOMPARE(Bridge().GetEditorHtml().value(), GbkText());
    QCOMPARE(Tabs()->currentIndex(), 0);
    // 新建 touches only the editor: the result pane still reads as the same whole document.
    QCOMPARE(Result(), DocumentWith(QStringLiteral("<p>结果</p>")));
    QCOMPARE(window_->windowTitle(), kCaption);
  }

  void switchTwiceReturnsToTheStartingTab() {
    // From either start, the first press lands on 1 - start and the second press returns.
    for (const int start : {0, 1}) {
      Tabs()->setCurrentIndex(start);
      Click("按钮_返回编辑");
      QCOMPARE(Tabs()->currentIndex(), 1 - start);
      Click("按钮_返回编辑");
      QCOMPARE(Tabs()->currentIndex(), start);
    }
  }

  void openFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("article");  // what the editor holds afterwards
    // Code page 936 bytes reach the editor exactly as they are in the file.
    QTest::newRow("code page 936")
        << Bytes(Gbk("<p>中文文章</p>")) << Bytes(Gbk("<p>中文文章</p>"));
    // Markup in a text file is markup; its line breaks stay line breaks (CR LF).
    QTest::newRow("text file") << Bytes(Gbk("第一行\r\n第二行 <b>粗</b>"))
                               << Bytes(Gbk("第一行\r\n第二行 <b>粗</b>"));
    // A UTF-8 file shows in the editor as the same characters in code page 936 bytes.
    QTest::newRow("UTF-8") << QStringLiteral("<p>你好</p>").toUtf8() << Bytes(Gbk("<p>你好</p>"));
    // A zero-byte file opens as an empty article.
    QTest::newRow("empty") << QByteArray() << QByteArray();
  }

  void openFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, article);
    const QString path = Path(QStringLiteral("打开的文章.html"));
    WriteFile(path, bytes);
    Bridge().SetEditorHtml(Gbk("<p>旧文章</p>"));
    Tabs()->setCurrentIndex(1);
    // The single answer serves the open dialog; any further dialog would be cancelled.
    AnswerDialogs({path});
    Click("按钮_打开网页");
    // Exactly one dialog was asked for, and it was of the open kind.
    QCOMPARE(requests_.size(), std::size_t{1});
    QCOMPARE(requests_[0].kind, FileDialogRequest::Kind::kOpen);
    QCOMPARE(Bytes(Bridge().GetEditorHtml().value()), article);
    QCOMPARE(Tabs()->currentIndex(), 0);
    // After an open, the title is the file name, " - " and the caption.
    QCOMPARE(window_->windowTitle(), QStringLiteral("打开的文章.html - ") + kCaption);
    // A freshly opened article counts as saved.
    QVERIFY(!window_->Pages().HasUnsavedArticle());
  }

  // Each encoding is read as it is, shown as it is, and saved back byte for byte, characters
  // outside code page 936 included (in text, <style> and <script>).
  void openAndSaveKeepTheEncoding_data() {
    // 😀 and 𠮷 lie outside the Basic Multilingual Plane. The same characters also appear inside
    // <style> and <script>, so every part of the article is covered.
    const QString article = QStringLiteral(
        "<p>笑😀 𠮷™</p><style>p::after{content:\"😀\"}</style><script>var s=\"𠮷\";</script>");
    // Writes a byte order mark, then each UTF-16 code unit in the chosen byte order. A character
    // outside the Basic Multilingual Plane is a surrogate pair of two QChars and comes out as two
    // units.
    const auto utf16 = [](const QString& text, bool big_endian) {
      QByteArray bytes = big_endian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
      for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += big_endian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                            : QByteArray{&low, 1} + QByteArray{&high, 1};
      }
      return bytes;
    };
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << article.toUtf8() << article;
    // The UTF-8 mark is part of the compared bytes, so the save must write it back as well.
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") + article.toUtf8() << article;
    QTest::newRow("UTF-16LE") << utf16(article, false) << article;
    QTest::newRow("UTF-16BE") << utf16(article, true) << article;
    // This row has only characters that code page 936 can hold.
    QTest::newRow("code page 936") << Bytes(Gbk("<p>中文</p>")) << QStringLiteral("<p>中文</p>");
  }

  void openAndSaveKeepTheEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString path = Path(QStringLiteral("编码.html"));
    WriteFile(path, bytes);
    // The second answer covers a dialog from the save, should one be shown; both answers name the
    // same file.
    AnswerDialogs({path, path});
    Click("按钮_打开网页");
    // The editor's article lives in the first frame of the editor page, so the body's HTML shows
    // the characters the file decoded to.
    QCOMPARE(
        Evaluate(*window_->EditorPane().page(), QStringLiteral("frames[0].document.body.innerHTML"))
            .toString(),
        shown);
    // Overwriting the file first means the comparison can only pass if the save really wrote it.
    WriteFile(path, "replaced by the save");
    Tabs()->setCurrentIndex(0);
    Click("按钮_保存网页");
    QCOMPARE(ReadFile(path), bytes);
    // Resets the article's encoding, which stays that of the opened file until 新建.
    Click("按钮_新建页面");  // the next tests' articles are code page 936 again
  }

  // A file that is no text of ours is refused with its reason; the article stays.
  void filesThatAreNoTextAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // "GIF89a" is six bytes, so the zero byte sits at offset 6. A zero byte without a byte order
    // mark is refused as not text.
    QTest::newRow("zero bytes") << QByteArray("GIF89a\0\x01", 8)
                                << QStringLiteral(
                                       "byte offset 6: a zero byte: not a text file (UTF-16 "
                                       "needs a byte order mark)");
    // After the three bytes of "<p>", the byte at offset 3 does not start a valid code page 936
    // character.
    QTest::newRow("not code page 936")
        << QByteArray("<p>\x81\x20</p>") << QStringLiteral("byte offset 3: not code page 936");
    // The byte order mark takes offsets 0 and 1, so the unit at offset 2 is the one left without a
    // partner.
    QTest::newRow("bad UTF-16") << QByteArray("\xFF\xFE\x3D\xD8", 4)
                                << QStringLiteral(
                                       "byte offset 2: invalid UTF-16 (unpaired surrogate)");
  }

  void filesThatAreNoTextAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = Path(QStringLiteral("binary.html"));
    WriteFile(path, bytes);
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    AnswerDialogs({path});
    BoxAnswerer answerer;
    Click("按钮_打开网页");
    QVERIFY(answerer.Seen().has_value());
    // The message puts the path first and then the decoder's reason for refusing the file.
    QCOMPARE(answerer.Seen()->text, QStringLiteral("无法打开文件：") + path +
                                        QStringLiteral("\n它不是 GBK、UTF-8 或 UTF-16 文本：") +
                                        reason);
    // A refused file leaves the editor's article as it was.
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>原文</p>"));
  }

  // Characters outside code page 936 of a UTF-8 article come back unchanged from a rewrite,
  // a copy back and a save, in text, <style> and <script> alike.
  void charactersOutsideCodePage936SurviveRewriteCopyBackAndSave() {
    // The pieces cover an emoji in text, an emoji and ™ in CSS, a supplementary character in
    // script, and a private use character.
    const QString pieces[] = {QStringLiteral("笑😀"), QStringLiteral("content:\"😀™\""),
                              QStringLiteral("var s=\"𠮷\";"), QStringLiteral("\uE000")};
    // 美丽 gives the rewrite a word to exchange, so the result really differs from the article.
    const QString article = QStringLiteral(
                                "<p>%1美丽</p><style>p::after{%2}</style>"
                                "<script>%3</script><p>%4</p>")
                                .arg(pieces[0], pieces[1], pieces[2], pieces[3]);
    const QString path = Path(QStringLiteral("utf8.html"));
    WriteFile(path, article.toUtf8());
    AnswerDialogs({path, path});
    Click("按钮_打开网页");
    Click("按钮_生成伪原创");
    // Converts the result to UTF-8 so each piece can be searched for as a QString.
    const QString result = QString::fromStdString(CarriedToUtf8(Result()));
    for (const QString& piece : pieces) QVERIFY2(result.contains(piece), qPrintable(result));
    Click("按钮_复制返回编辑");
    Click("按钮_保存网页");
    const QString saved = QString::fromUtf8(ReadFile(path));
    for (const QString& piece : pieces) QVERIFY2(saved.contains(piece), qPrintable(saved));
    // The characters reach the file as UTF-8 bytes, not as numeric character references.
    QVERIFY(!saved.contains(QStringLiteral("&#")));
    Click("按钮_新建页面");
  }

  // A new article is code page 936; one with a character that it cannot write is saved in
  // UTF-8 only when the user agrees.
  void newArticleWithOtherCharactersAsksForUtf8() {
    Click("按钮_新建页面");
    // The article holds 😀, which code page 936 cannot write.
    Bridge().SetEditorHtml(Utf8ToCarried("<p>笑😀</p>"));
    // After 否 the article still has no file, so the next save asks for a path again. Each round's
    // file is named after its answer.
    for (const QString& answer : {QStringLiteral("否"), QStringLiteral("是")}) {
      const QString path = Path(QStringLiteral("新文章%1.html").arg(answer));
      AnswerDialogs({path});
      BoxAnswerer answerer(answer);
      Click("按钮_保存网页");
      QVERIFY(answerer.Seen().has_value());
      // The question names the character by its code point, U+1F600 for 😀.
      QVERIFY2(answerer.Seen()->text.contains(QStringLiteral("U+1F600")),
               qPrintable(answerer.Seen()->text));
      // 否 writes nothing at all; 是 writes the file.
      QCOMPARE(QFile::exists(path), answer == QStringLiteral("是"));
    }
    QCOMPARE(ReadFile(Path(QStringLiteral("新文章是.html"))),
             QStringLiteral("<p>笑😀</p>").toUtf8());
    // Once the user agrees, the article's encoding is UTF-8 until 新建.
    QCOMPARE(window_->Pages().ArticleEncoding(), TextEncoding::kUtf8);
    Click("按钮_新建页面");
    QCOMPARE(window_->Pages().ArticleEncoding(), TextEncoding::kGbk);
  }

  void cancelledDialogsChangeNothing() {
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    Tabs()->setCurrentIndex(1);
    const QString target = Path(QStringLiteral("never.html"));
    // Both dialogs are cancelled. Two requests show that the open and the save each asked.
    AnswerDialogs({std::nullopt, std::nullopt});
    Click("按钮_打开网页");
    Click("按钮_保存网页");
    QCOMPARE(requests_.size(), std::size_t{2});
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>原文</p>"));
    // A cancelled open also leaves the tab where it was, unlike a successful open.
    QCOMPARE(Tabs()->currentIndex(), 1);
    // No file whose name contains "never" was made.
    QVERIFY(QDir(files_.path()).entryList(QDir::Files).filter(QStringLiteral("never")).isEmpty());
  }

  void unreadableFileKeepsTheArticle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    // The cause is the system's text for the failed read, shown after the path.
    QTest::newRow("missing") << Path(QStringLiteral("缺少的文件.html"))
                             << QStringLiteral("No such file or directory");
    // The temporary folder itself is offered as the file to open.
    QTest::newRow("a folder") << files_.path() << QStringLiteral("is a directory");
  }

  void unreadableFileKeepsTheArticle() {
    QFETCH(QString, path);
    QFETCH(QString, cause);
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    Tabs()->setCurrentIndex(1);
    AnswerDialogs({path});
    BoxAnswerer answerer;
    Click("按钮_打开网页");
    QVERIFY(answerer.Seen().has_value());
    QCOMPARE(answerer.Seen()->title, QStringLiteral("出错了"));
    QCOMPARE(answerer.Seen()->text,
             QStringLiteral("无法读取文件：") + path + QStringLiteral("：") + cause);
    QCOMPARE(answerer.Seen()->icon, QMessageBox::Information);
    // The error box has the information icon and a single button, which the answerer clicks.
    QCOMPARE(answerer.Seen()->buttons.size(), 1);
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>原文</p>"));
    QCOMPARE(Tabs()->currentIndex(), 1);
  }

  void saveWritesTheCurrentTab_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("written");
    // From the editor tab only the article's markup is written; from the result tab the whole
    // result document is.
    QTest::newRow("editor: the article only") << 0 << Bytes(Gbk("<p>中文原文</p>"));
    QTest::newRow("result: the whole document")
        << 1 << Bytes(DocumentWith(QStringLiteral("<p>中文结果</p>")));
  }

  void saveWritesTheCurrentTab() {
    QFETCH(int, tab);
    QFETCH(QByteArray, written);
    Bridge().SetEditorHtml(Gbk("<p>中文原文</p>"));
    Bridge().ShowResultHtml(Gbk("<p>中文结果</p>"));
    Tabs()->setCurrentIndex(tab);
    const QString path = Path(QStringLiteral("保存%1.html").arg(tab));
    // The old content is longer than either save, so any leftover tail would make the comparison
    // fail.
    WriteFile(path, QByteArray("an old, longer file that the save replaces whole"));
    AnswerDialogs({path});
    Click("按钮_保存网页");
    QCOMPARE(requests_.size(), std::size_t{1});
    QCOMPARE(requests_[0].kind, FileDialogRequest::Kind::kSave);
    QCOMPARE(ReadFile(path), written);
    QCOMPARE(Tabs()->currentIndex(), tab);
    QVERIFY(!window_->Pages().HasUnsavedArticle());
    // Only the article's own file is the window's file.
    QCOMPARE(window_->Pages().ArticleFile() == path, tab == 0);
    // No hidden file whose name contains ".保存" is left beside the target.
    QCOMPARE(
        QDir(files_.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".保存")),
        QStringList());
  }

  void savingAnEmptyEditorWritesZeroBytes() {
    Click("按钮_新建页面");
    const QString path = Path(QStringLiteral("empty.html"));
    AnswerDialogs({path});
    Click("按钮_保存网页");
    // An empty editor still creates the file, with zero bytes.
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
  }

  // The save dialog starts with the path chosen last, open or save, and from the first save
  // on adds "html" to a name without a suffix, in open dialogs too.
  void dialogRemembersTheNameAndTheSuffix() {
    // Uses a chooser of its own, not the window's, so its memory of the last path starts empty.
    std::vector<FileDialogRequest> requests;
    std::deque<std::optional<QString>> answers = {QStringLiteral("/a/first.txt"),
                                                  QStringLiteral("/a/saved.html"), std::nullopt,
                                                  std::nullopt};
    // Exactly four answers are popped, one for each Choose call below.
    FileChooser chooser([&](QWidget*, const FileDialogRequest& request) {
      requests.push_back(request);
      std::optional<QString> answer = answers.front();
      answers.pop_front();
      return answer;
    });
    QCOMPARE(chooser.ChooseToOpen(nullptr), std::optional<QString>(QStringLiteral("/a/first.txt")));
    QCOMPARE(chooser.ChooseToSave(nullptr),
             std::optional<QString>(QStringLiteral("/a/saved.html")));
    QCOMPARE(chooser.ChooseToOpen(nullptr), std::optional<QString>());
    QCOMPARE(chooser.ChooseToSave(nullptr), std::optional<QString>());
    // Trace: the first open has no name and no suffix. The save then starts from "/a/first.txt"
    // and gains "html". The next open starts from "/a/saved.html" and keeps the suffix. The
    // cancelled open leaves "/a/saved.html" for the last save.
    const struct {
      FileDialogRequest::Kind kind;
      const char* file_name;
      const char* suffix;
    } expected[] = {{FileDialogRequest::Kind::kOpen, "", ""},
                    {FileDialogRequest::Kind::kSave, "/a/first.txt", "html"},
                    {FileDialogRequest::Kind::kOpen, "/a/saved.html", "html"},
                    // A cancelled dialog keeps the name.
                    {FileDialogRequest::Kind::kSave, "/a/saved.html", "html"}};
    QCOMPARE(requests.size(), std::size(expected));
    for (std::size_t i = 0; i < requests.size(); ++i) {
      QCOMPARE(requests[i].kind, expected[i].kind);
      QCOMPARE(requests[i].file_name, QString::fromUtf8(expected[i].file_name));
      QCOMPARE(requests[i].default_suffix, QString::fromUtf8(expected[i].suffix));
      // Every request carries the same single filter, whatever its kind.
      QCOMPARE(requests[i].filter_label, QStringLiteral("（*.txt，*.html，*.htm）"));
      QCOMPARE(requests[i].filter_patterns, QStringLiteral("*.txt *.html *.htm"));
    }
  }

  // Qt's own dialog with the request's settings: existing files only for open, a question
  // before overwriting for save, the one filter shown by its label.
  void qtDialogHasTheRequestedSettings_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
  }

  void qtDialogHasTheRequestedSettings() {
    QFETCH(bool, save);
    // An existing file lets the check see that the dialog preselects the request's name.
    const QString existing = Path(QStringLiteral("existing.html"));
    WriteFile(existing, "x");
    FileDialogRequest request;
    request.kind = save ? FileDialogRequest::Kind::kSave : FileDialogRequest::Kind::kOpen;
    request.file_name = existing;
    request.default_suffix = QStringLiteral("html");
    request.filter_label = QStringLiteral("（*.txt，*.html，*.htm）");
    request.filter_patterns = QStringLiteral("*.txt *.html *.htm");
    bool seen = false;
    // The zero-delay shot fires inside the dialog's own modal loop, once ShowQtFileDialog has
    // shown it. A failed check here returns from the lambda only, so seen stays false and the
    // check after the call catches it.
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      QCOMPARE(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
      QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
      QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
      QCOMPARE(dialog->defaultSuffix(), QStringLiteral("html"));
      // Qt combines the label and the patterns in parentheses into one filter.
      // HideNameFilterDetails keeps the patterns out of view.
      QCOMPARE(dialog->nameFilters(),
               QStringList{QStringLiteral("（*.txt，*.html，*.htm） (*.txt *.html *.htm)")});
      QCOMPARE(dialog->selectedFiles(), QStringList{existing});
      seen = true;
      // Rejecting makes ShowQtFileDialog return no path.
      dialog->reject();
    });
    QCOMPARE(ShowQtFileDialog(window_.get(), request), std::optional<QString>());
    QVERIFY(seen);
  }

  void failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("old_file");  // a file that must stay as it was, or empty
    QTest::addColumn<bool>("needs_permissions");
    QTest::addColumn<QString>("cause");
    // Here the target's parent folder does not exist.
    QTest::newRow("missing folder") << Path(QStringLiteral("没有的文件夹/文章.html")) << QString()
                                    << false << QStringLiteral("No such file or directory");
    QTest::newRow("target is a folder")
        << files_.path() << QString() << false << QStringLiteral("Is a directory");
    // Here an old file exists at the target, so the test can check that it survives the failed
    // save.
    QTest::newRow("read-only folder")
        << Path(QStringLiteral("只读/文章.html")) << Path(QStringLiteral("只读/文章.html")) << true
        << QStringLiteral("Permission denied");
  }

  void failedSaveKeepsTheOldFile() {
    QFETCH(QString, target);
    QFETCH(QString, old_file);
    QFETCH(bool, needs_permissions);
    QFETCH(QString, cause);
    // Root bypasses permission bits, so this row would not fail the way it is meant to.
    if (needs_permissions && geteuid() == 0) QSKIP("root writes into read-only folders");
    const QByteArray old_bytes("the old article");
    if (!old_file.isEmpty()) {
      const QString folder = QFileInfo(old_file).path();
      QVERIFY(QDir().mkpath(folder));
      WriteFile(old_file, old_bytes);
      // With only read and search rights on the folder, the file in it can still be read, but
      // nothing in it can be created, renamed or removed.
      QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The listing is taken after setup and includes hidden entries, so any file a failed save
    // leaves behind shows up as a difference.
    const QStringList before = QDir(files_.path()).entryList(QDir::AllEntries | QDir::Hidden);
    Bridge().SetEditorHtml(Gbk("<p>新文章</p>"));
    Tabs()->setCurrentIndex(0);
    AnswerDialogs({target});
    BoxAnswerer answerer;
    Click("按钮_保存网页");
    // Write permission is given back before any check runs, so a failing check cannot leave a
    // folder that the temporary directory cannot remove.
    if (!old_file.isEmpty()) {
      QFile::setPermissions(QFileInfo(old_file).path(),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QVERIFY(answerer.Seen().has_value());
    QCOMPARE(answerer.Seen()->title, QStringLiteral("出错了"));
    QCOMPARE(answerer.Seen()->text,
             QStringLiteral("无法保存文件：") + target + QStringLiteral("：") + cause);
    QCOMPARE(answerer.Seen()->icon, QMessageBox::Information);
    if (!old_file.isEmpty()) QCOMPARE(ReadFile(old_file), old_bytes);
    QCOMPARE(QDir(files_.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    // In the folder row, the folder must still be a folder after the attempt.
    QVERIFY(QFileInfo(files_.path()).isDir());
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>新文章</p>"));
    // The article is still marked unsaved after a failed save.
    QVERIFY(window_->Pages().HasUnsavedArticle());
  }

  // The editor's article reads with CR LF before every block that does not open the body
  // and as every line break; reading what was written back gives the same text.
  void articleLinesAreItsBlocks_data() {
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    // Trace: CR LF goes before the second and third <p>. None goes before the first, which opens
    // the body.
    QTest::newRow("paragraphs") << "<p>一</p><p>二</p><p>三</p>"
                                << "<p>一</p>\r\n<p>二</p>\r\n<p>三</p>";
    // The first inner <p> still gets CR LF even though it starts its div, since only the block
    // that opens the body goes without.
    QTest::newRow("nested blocks") << "<div><p>一</p><p>二</p></div>"
                                   << "<div>\r\n<p>一</p>\r\n<p>二</p></div>";
    QTest::newRow("text, heading, list")
        << "文字<h2>标题</h2><ul><li>甲</li><li>乙</li></ul>"
        << "文字\r\n<h2>标题</h2>\r\n<ul>\r\n<li>甲</li>\r\n<li>乙</li></ul>";
    // The browser adds tbody to the table, so the read form has it too, with a break of its own.
    QTest::newRow("table") << "<table><tr><td>格</td></tr></table>"
                           << "<table>\r\n<tbody>\r\n<tr><td>格</td></tr></tbody></table>";
    // Bare line feeds become CR LF, inside <pre> and in plain text alike.
    QTest::newRow("line feeds") << "<pre>一\n二</pre>甲\n乙"
                                << "<pre>一\r\n二</pre>甲\r\n乙";
    QTest::newRow("breaks already there") << "<p>一</p>\r\n<p>二</p>\n<hr>"
                                          << "<p>一</p>\r\n<p>二</p>\r\n<hr>";
    // A <br> right before a block counts as that block's break, so no CR LF is added there. The
    // <br> followed by a line feed keeps one CR LF.
    QTest::newRow("a <br> before a block is its break")
        << "<p>一</p><br><p>二</p><br>\n<p>三</p>"
        << "<p>一</p><br><p>二</p><br>\r\n<p>三</p>";
    QTest::newRow("inline only") << "一<br>二<b>三</b>"
                                 << "一<br>二<b>三</b>";
    QTest::newRow("block opens the body") << "<hr>"
                                          << "<hr>";
  }

  void articleLinesAreItsBlocks() {
    QFETCH(QString, written);
    QFETCH(QString, read);
    Bridge().SetEditorHtml(Gbk(written.toStdString()));
    QCOMPARE(QString::fromStdString(GbkToUtf8Lossy(Bridge().GetEditorHtml().value())), read);
    // Writing the read form back must read the same, so the read form does not change on further
    // round trips.
    Bridge().SetEditorHtml(Gbk(read.toStdString()));
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk(read.toStdString()));
  }

  // Three paragraphs pasted into the editor come out of 打乱 in reverse order.
  void reversalReversesAPastedArticle() {
    Click("按钮_新建页面");
    // setMimeData hands this object over to the clipboard.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p>第一段很美丽。</p><p>第二段。</p><p>第三段。</p>"));
    data->setText(QStringLiteral("第一段很美丽。\n第二段。\n第三段。"));
    QGuiApplication::clipboard()->setMimeData(data);
    QWebEnginePage& editor = *window_->EditorPane().page();
    // Focus has to be in the editor frame's body for the paste action to land in the article.
    Evaluate(editor, QStringLiteral("frames[0].focus(); frames[0].document.body.focus(); true"));
    editor.triggerAction(QWebEnginePage::Paste);
    // The paste finishes asynchronously, so this waits until its last paragraph appears.
    QTRY_VERIFY(Bridge().GetEditorHtml().value().find(Gbk("第三段")) != std::string::npos);
    const GbkText article = Bridge().GetEditorHtml().value();
    // Three pasted paragraphs read as two CR LF breaks, so the article holds two line feeds.
    QCOMPARE(std::count(article.begin(), article.end(), '\n'), 2);

    Control<QCheckBox>("选择框_打乱顺序")->setChecked(true);
    Click("按钮_生成伪原创");
    QCOMPARE(Tabs()->currentIndex(), 1);
    const GbkText result = Result();
    // 第一段很漂亮 only appears if 美丽 was exchanged, so the test checks the rewrite as well as the
    // reversal.
    const std::size_t first = result.find(Gbk("第一段很漂亮"));
    const std::size_t second = result.find(Gbk("第二段"));
    const std::size_t third = result.find(Gbk("第三段"));
    QVERIFY2(
        first != std::string::npos && second != std::string::npos && third != std::string::npos,
        result.c_str());
    QVERIFY2(third < second && second < first, result.c_str());
  }

  void droppedArticleFileOpens() {
    const QString path = Path(QStringLiteral("拖入.htm"));
    WriteFile(path, Bytes(Gbk("<p>拖进来的文章</p>")));
    const QString picture = Path(QStringLiteral("picture.png"));
    WriteFile(picture, "not an article");
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    Tabs()->setCurrentIndex(1);
    // Sends a drag enter and then a drop to the widget, as the system would. It returns false when
    // the enter is refused, and otherwise whether the drop was accepted.
    const auto drop = [](QWidget* target, const QString& file) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(file)});
      const QPoint at = target->rect().center();
      QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(target, &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(target, &dropped);
      return dropped.isAccepted();
    };
    // Not an article file: the window does not take it.
    QVERIFY(!drop(window_.get(), picture));
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>原文</p>"));
    // Dropped onto the result pane's inner widget while the result tab shows, the file still opens
    // into the editor and switches to tab 0.
    QVERIFY(drop(Inside(window_->ResultPane()), path));
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>拖进来的文章</p>"));
    QCOMPARE(Tabs()->currentIndex(), 0);
    QCOMPARE(window_->windowTitle(), QStringLiteral("拖入.htm - ") + kCaption);
  }

  void droppedArticlePath_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("path");
    QTest::newRow("html") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/a.html"))}
                          << QStringLiteral("/d/a.html");
    // The suffix check ignores case.
    QTest::newRow("HTM, upper case") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/A.HTM"))}
                                     << QStringLiteral("/d/A.HTM");
    QTest::newRow("txt") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/a.txt"))}
                         << QStringLiteral("/d/a.txt");
    QTest::newRow("other suffix") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/a.png"))}
                                  << QString();
    // More than one file is no article; an empty path means the drop is refused.
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/d/a.txt")),
                                              QUrl::fromLocalFile(QStringLiteral("/d/b.txt"))}
                               << QString();
    // Only local files count, so a URL on a server gives no path.
    QTest::newRow("remote") << QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/a.html"))}
                            << QString();
  }

  void droppedArticlePath() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, path);
    QMimeData data;
    data.setUrls(urls);
    QCOMPARE(DroppedArticlePath(data), path);
  }

  // Ctrl+C and the context menu's copy in the result pane give the document's own markup,
  // without the styles the browser computes.
  void resultCopiesAreClean() {
    Bridge().ShowResultHtml(Gbk("<p>甲<b>乙</b></p><p>丙</p>"));
    Tabs()->setCurrentIndex(1);
    QWebEnginePage& result = *window_->ResultPane().page();
    const QString select_all = QStringLiteral(
        "window.getSelection().selectAllChildren(document.body); window.getSelection().toString()");
    // The selection's text shows the markup as two blocks.
    QCOMPARE(Evaluate(result, select_all).toString(), QStringLiteral("甲乙\n\n丙"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    const auto copied = [&] {
      const QMimeData* data = clipboard->mimeData();
      return data != nullptr && data->hasHtml() ? data->html() : QString();
    };
    const QString markup = QStringLiteral("<p>甲<b>乙</b></p><p>丙</p>");

    clipboard->clear();
    window_->ResultPane().setFocus();
    // The key press goes to the inner widget, where the page receives keys.
    QTest::keyClick(Inside(window_->ResultPane()), Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(copied(), markup);
    // The plain text stays alongside the clean HTML.
    QCOMPARE(clipboard->mimeData()->text(), QStringLiteral("甲乙\n\n丙"));

    clipboard->clear();
    // This triggers the same copy that the context menu offers.
    result.triggerAction(QWebEnginePage::Copy);
    QTRY_COMPARE(copied(), markup);

    // The browser's own copy (the editor pane's) carries computed styles.
    Bridge().SetEditorHtml(Gbk("<p>甲<b>乙</b></p>"));
    QWebEnginePage& editor = *window_->EditorPane().page();
    Evaluate(editor, QStringLiteral("frames[0].getSelection().selectAllChildren("
                                    "frames[0].document.body); true"));
    clipboard->clear();
    editor.triggerAction(QWebEnginePage::Copy);
    // The editor's copy carrying style= shows that the clean check above can tell the two kinds of
    // copy apart.
    QTRY_VERIFY(copied().contains(QStringLiteral("style=")));
  }

  // "标出改动" highlights the exchanged words in the result pane only: the saved file, the
  // clean copy and the copy back are those of the same rewrite without highlighting.
  void highlightStaysInTheResultPane() {
    QAction* mark = nullptr;
    // The action is found by its text in the 设置菜单 menu.
    for (QAction* action : Control<QMenu>("设置菜单")->actions()) {
      if (action->text() == QStringLiteral("标出改动")) mark = action;
    }
    QVERIFY(mark != nullptr && mark->isCheckable() && !mark->isChecked());
    QWebEnginePage& result = *window_->ResultPane().page();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const GbkText article = Gbk("<p>美丽的花，<b>美丽</b></p><textarea>美丽</textarea>");
    // Rewrites the article, then saves the result and copies all of it.
    struct Outputs {
      GbkText pane;
      QByteArray saved;
      QString copied;
    };
    // Each run rewrites, saves the result through the dialog and copies everything selected in the
    // result pane, so the plain run and the marked run can be compared.
    const auto run = [&](const QString& file) {
      Outputs outputs;
      Bridge().SetEditorHtml(article);
      Click("按钮_生成伪原创");
      outputs.pane = Result();
      AnswerDialogs({Path(file)});
      Click("按钮_保存网页");
      outputs.saved = ReadFile(Path(file));
      Evaluate(result, QStringLiteral("window.getSelection().selectAllChildren(document.body); 1"));
      clipboard->clear();
      result.triggerAction(QWebEnginePage::Copy);
      // QTRY_VERIFY can leave its function with a bare return, which run cannot do because it
      // returns Outputs, so the check sits in a void lambda called on the spot.
      [&] { QTRY_VERIFY(clipboard->mimeData() != nullptr && clipboard->mimeData()->hasHtml()); }();
      outputs.copied = clipboard->mimeData()->html();
      return outputs;
    };
    // The exchanged words are spans for 审阅改动 in either case; highlighted only when ticked.
    const QString count_marks = QStringLiteral(
        "Array.from(document.querySelectorAll('span[data-qinghe-mark]'))"
        ".filter(s => s.style.backgroundColor !== '').length");
    const Outputs plain = run(QStringLiteral("plain.html"));
    // Without the tick, no marked span is highlighted.
    QCOMPARE(Evaluate(result, count_marks).toInt(), 0);

    mark->setChecked(true);
    const Outputs marked = run(QStringLiteral("marked.html"));
    // Both words of the text are highlighted; the textarea's is no markup.
    QCOMPARE(Evaluate(result, count_marks).toInt(), 2);
    // The highlight is visible: the computed background is not transparent.
    QVERIFY(Evaluate(result, QStringLiteral("getComputedStyle(document.querySelector("
                                            "'span[data-qinghe-mark]')).backgroundColor"))
                .toString() != QStringLiteral("rgba(0, 0, 0, 0)"));
    // Both 美丽 in the paragraph became 漂亮 in the pane's markup.
    QVERIFY(marked.pane.find(Gbk("<p>漂亮的花，<b>漂亮</b></p>")) != GbkText::npos);
    // The pane's markup, the saved file and the copied HTML equal those of the plain run.
    QCOMPARE(marked.pane, plain.pane);
    QCOMPARE(marked.saved, plain.saved);
    QCOMPARE(marked.copied, plain.copied);
    QVERIFY(!marked.copied.contains(QStringLiteral("qinghe")));
    Click("按钮_复制返回编辑");
    const GbkText copied_back = Bridge().GetEditorHtml().value();
    // The copied-back article holds no mark attribute and reads the same as the plain result put
    // into the editor.
    QVERIFY(copied_back.find("qinghe") == GbkText::npos);
    Bridge().SetEditorHtml(plain.pane);
    QCOMPARE(copied_back, Bridge().GetEditorHtml().value());
    // Unticked so later rewrites run without highlighting.
    mark->setChecked(false);
  }

  void keyboardShortcuts() {
    // Starts from an article without a file, so the first Ctrl+S below goes to the file that
    // Ctrl+O opened.
    Click("按钮_新建页面");
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    Tabs()->setCurrentIndex(0);
    // Shortcuts are pressed on the editor's inner widget, where the user's keys arrive.
    QWidget* keys = Inside(window_->EditorPane());
    keys->setFocus();
    const QString article_path = Path(QStringLiteral("快捷键.html"));
    WriteFile(article_path, Bytes(Gbk("<p>快捷键文章</p>")));

    // Ctrl+O opens.
    AnswerDialogs({article_path});
    QTest::keyClick(keys, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(requests_.size(), std::size_t{1});
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>快捷键文章</p>"));

    // Ctrl+S on the editor saves to the article's file without asking.
    Bridge().SetEditorHtml(Gbk("<p>改过的文章</p>"));
    // With no answers, any dialog would be cancelled and counted, so zero requests shows that none
    // was shown.
    AnswerDialogs({});
    QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(requests_.size(), std::size_t{0});
    QCOMPARE(ReadFile(article_path), Bytes(Gbk("<p>改过的文章</p>")));

    // Ctrl+Shift+S asks, also when the article has a file.
    const QString copy_path = Path(QStringLiteral("另存.html"));
    AnswerDialogs({copy_path});
    QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(requests_.size(), std::size_t{1});
    // The save-as dialog starts from the article's own path.
    QCOMPARE(requests_[0].file_name, article_path);
    QCOMPARE(ReadFile(copy_path), Bytes(Gbk("<p>改过的文章</p>")));

    // Ctrl+Tab switches; on the result, Ctrl+S asks (the result never overwrites the
    // article's file unasked).
    QTest::keyClick(keys, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Tabs()->currentIndex(), 1);
    Inside(window_->ResultPane())->setFocus();
    // The dialog is cancelled; the count only shows that it was asked.
    AnswerDialogs({std::nullopt});
    QTest::keyClick(Inside(window_->ResultPane()), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(requests_.size(), std::size_t{1});
    QTest::keyClick(Inside(window_->ResultPane()), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Tabs()->currentIndex(), 0);
    keys->setFocus();

    // Ctrl+N empties the editor.
    QTest::keyClick(keys, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(Bridge().GetEditorHtml().value(), GbkText());
    QCOMPARE(window_->windowTitle(), kCaption);
  }

  // Each pane has a context menu of the program's own, shown on a right click: editing and
  // selecting only. Navigation that the user did not ask for does nothing: a reload asked
  // of the result pane keeps the result.
  void panesHaveContextMenusOfTheirOwn() {
    Bridge().SetEditorHtml(Gbk("<p>原文</p>"));
    Bridge().ShowResultHtml(Gbk("<p>结果</p>"));
    for (const int tab : {0, 1}) {
      Tabs()->setCurrentIndex(tab);
      QWebEngineView& pane = tab == 0 ? window_->EditorPane() : window_->ResultPane();
      QStringList entries;
      QTimer poll;
      // Every 10 ms, looks for an open popup menu, records its entries with separators as "-",
      // then closes it and stops.
      connect(&poll, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (const QAction* action : menu->actions()) {
          entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        menu->close();
        poll.stop();
      });
      poll.start(10);
      // The right click lands at a point inside the pane's inner widget.
      QTest::mouseClick(Inside(pane), Qt::RightButton, {}, QPoint(40, 60));
      QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 10000);
      const QStringList expected =
          tab == 0
              ? QStringList{QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                            QStringLiteral("-"), QStringLiteral("全选")}
              : QStringList{QStringLiteral("复制"), QStringLiteral("全选")};
      QCOMPARE(entries, expected);
    }
    for (QWebEngineView* pane : {&window_->EditorPane(), &window_->ResultPane()}) {
      // Each navigation action is triggered directly on both pages.
      for (const QWebEnginePage::WebAction action :
           {QWebEnginePage::Reload, QWebEnginePage::ReloadAndBypassCache, QWebEnginePage::Back,
            QWebEnginePage::Forward, QWebEnginePage::SavePage, QWebEnginePage::ViewSource}) {
        pane->page()->triggerAction(action);
      }
    }
    // One second gives any navigation time to take effect before the contents are compared.
    QTest::qWait(1000);
    QCOMPARE(Result(), DocumentWith(QStringLiteral("<p>结果</p>")));
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>原文</p>"));
    // Leaves the editor tab current for the tests that follow.
    Tabs()->setCurrentIndex(0);
  }

  void windowHasTheEmblemAsItsIcon() {
    const QIcon icon = window_->windowIcon();
    QVERIFY(!icon.isNull());
    // The 22 by 22 icon must equal that region of the background picture. Both are converted to
    // RGB32 so that only the pixels are compared.
    const QImage emblem = QPixmap(QStringLiteral(":/pictures/background.gif"))
                              .copy(12, 6, 22, 22)
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_RGB32), emblem);
  }

  void qtTextsAreChinese() {
    // The installed translations turn even Qt WebEngine's own action texts Chinese.
    QCOMPARE(window_->ResultPane().page()->action(QWebEnginePage::Copy)->text(),
             QStringLiteral("复制"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  }

  // Exit, 新建 and 打开 ask while the editor holds an article changed since it was last
  // opened or saved: 取消 keeps everything, 不保存 goes on, 保存 saves first (asking for a
  // name when the article has none) and goes on only when the save succeeded.
  void unsavedWorkIsAskedAbout() {
    Click("按钮_新建页面");  // no article file
    // With the discarder off, the question reaches BoxAnswerer, which answers it only when told
    // one of its buttons.
    discarder_.reset();
    const QString question = QStringLiteral("文章尚未保存，是否先保存？");
    QStringList buttons = {QStringLiteral("保存"), QStringLiteral("不保存"),
                           QStringLiteral("取消")};
    // Both lists are sorted, so the buttons match whatever order the box shows them in.
    buttons.sort();
    // Creates the answerer before the command so the question is answered during it. It then
    // checks the question's text, its three buttons and that 保存 is the default.
    const auto answered = [&](const QString& answer, const std::function<void()>& command) {
      BoxAnswerer answerer(answer);
      command();
      [&] {
        QVERIFY(answerer.Seen().has_value());
        QCOMPARE(answerer.Seen()->text, question);
        QStringList shown = answerer.Seen()->buttons;
        shown.sort();
        QCOMPARE(shown, buttons);
        QCOMPARE(answerer.Seen()->default_button, QStringLiteral("保存"));
      }();
    };
    const QString opened = Path(QStringLiteral("要打开的.html"));
    WriteFile(opened, Bytes(Gbk("<p>另一篇</p>")));
    const GbkText typed = Gbk("<p>没保存的文章</p>");
    // 取消 keeps the article, keeps the window open even for exit, and leaves the open's file dialog
    // unasked.
    for (const char* command : {"按钮_新建页面", "按钮_打开网页", "按钮_退出程序"}) {
      Bridge().SetEditorHtml(typed);
      AnswerDialogs({opened});
      answered(QStringLiteral("取消"), [&] { Click(command); });
      QCOMPARE(Bridge().GetEditorHtml().value(), typed);
      QVERIFY(window_->isVisible());
      QVERIFY(requests_.empty());
    }
    // 保存 with a save dialog that is cancelled: nothing is lost either.
    AnswerDialogs({std::nullopt});
    answered(QStringLiteral("保存"), [&] { Click("按钮_新建页面"); });
    // Only the save dialog was asked. Because the save failed, 新建 did not go on.
    QCOMPARE(requests_.size(), std::size_t{1});
    QCOMPARE(Bridge().GetEditorHtml().value(), typed);
    // 保存 into a file, then 新建 goes on.
    const QString saved = Path(QStringLiteral("先保存.html"));
    AnswerDialogs({saved});
    answered(QStringLiteral("保存"), [&] { Click("按钮_新建页面"); });
    // The save wrote the article's bytes, after which 新建 emptied the editor.
    QCOMPARE(ReadFile(saved), Bytes(typed));
    QCOMPARE(Bridge().GetEditorHtml().value(), GbkText());
    // 不保存 and 打开 opens the other file.
    Bridge().SetEditorHtml(typed);
    AnswerDialogs({opened});
    answered(QStringLiteral("不保存"), [&] { Click("按钮_打开网页"); });
    // 不保存 let the open go on, so the editor holds the other file's article.
    QCOMPARE(Bridge().GetEditorHtml().value(), Gbk("<p>另一篇</p>"));
    // Just opened or saved: no question.
    {
      BoxAnswerer answerer;
      Click("按钮_新建页面");
      QVERIFY(!answerer.Seen().has_value());
    }
    // An empty editor has nothing to lose.
    {
      BoxAnswerer answerer;
      // close() returning true means the window closed. It is shown again for the rest of the run.
      QVERIFY(window_->close());
      QVERIFY(!answerer.Seen().has_value());
      window_->show();
    }
    // Changed again, and the answer is 不保存.
    Bridge().SetEditorHtml(typed);
    answered(QStringLiteral("不保存"), [&] { QVERIFY(window_->close()); });
    // After 不保存 the window closes. It is shown again and the discarder restored, so later tests
    // run without the question.
    QVERIFY(!window_->isVisible());
    window_->show();
    discarder_.emplace();
  }

  // While the browser does not answer, a read of a pane is an error: saving, rewriting and
  // the link pass are refused with the reason, and no file is replaced by nothing.
  void paneThatDoesNotAnswerRefusesTheCommands() {
    const GbkText article = Gbk("<p>美丽的文章</p>");
    Bridge().SetEditorHtml(article);
    Bridge().ShowResultHtml(Gbk("<p>旧结果</p>"));
    const QString path = Path(QStringLiteral("不能被清空.html"));
    const QByteArray old_bytes = Bytes(Gbk("<p>原来的文件</p>"));
    WriteFile(path, old_bytes);
    // Keeps the pane's page busy for `busy_ms` while the bridge waits at most 300 ms.
    const auto freeze = [&](QWebEngineView& pane, int busy_ms) {
      pane.page()->runJavaScript(
          QStringLiteral("{ const end = Date.now() + %1; while (Date.now() < end) {} }")
              .arg(busy_ms),
          QWebEngineScript::ApplicationWorld);
    };
    // A 300 ms limit is sure to run out during a 3000 ms freeze.
    Bridge().SetTimeLimit(std::chrono::milliseconds(300));
    const QString no_answer = QStringLiteral("浏览器在 0.3 秒内没有回应");
    for (const int tab : {0, 1}) {
      Tabs()->setCurrentIndex(tab);
      // Only the pane that the current tab saves from is frozen.
      freeze(tab == 0 ? window_->EditorPane() : window_->ResultPane(), 3000);
      AnswerDialogs({path});
      BoxAnswerer answerer;
      Click("按钮_保存网页");
      QVERIFY(answerer.Seen().has_value());
      // The message names the pane that could not be read: 文章编辑区 from tab 0, 伪原创区 from tab 1.
      QCOMPARE(answerer.Seen()->text, QStringLiteral("无法保存文件：%1：无法读取%2：")
                                              .arg(path, tab == 0 ? QStringLiteral("文章编辑区")
                                                                  : QStringLiteral("伪原创区")) +
                                          no_answer);
      // The existing file keeps its old bytes.
      QCOMPARE(ReadFile(path), old_bytes);
      // Waits out the freeze so the next round starts from a page that answers.
      QTest::qWait(3000);
    }
    Tabs()->setCurrentIndex(0);
    // Both commands read the editor first, so a frozen editor refuses each of them.
    for (const char* command : {"按钮_生成伪原创", "按钮_替换内容"}) {
      freeze(window_->EditorPane(), 3000);
      BoxAnswerer answerer;
      Click(command);
      QVERIFY(answerer.Seen().has_value());
      QCOMPARE(answerer.Seen()->text, QStringLiteral("无法读取文章编辑区：") + no_answer);
      QTest::qWait(3000);
    }
    // A long limit again, so the later tests are not cut short.
    Bridge().SetTimeLimit(std::chrono::seconds(60));
    QCOMPARE(Tabs()->currentIndex(), 0);
    QCOMPARE(Bridge().GetEditorHtml().value(), article);
    QCOMPARE(Result(), DocumentWith(QStringLiteral("<p>旧结果</p>")));
  }

  // A big article (1.5 MB of headings, paragraphs and lists) opens, saves from both
  // tabs, rewrites and copies back whole within the bridge's usual time limit, and no style
  // that the panes use to show it ends up in a file.
  void bigArticleSavesWhole() {
    QString body;
    // Adds numbered blocks until the body holds at least 1,200,000 UTF-16 units. The number makes
    // each heading and link distinct.
    for (int block = 0; body.size() < 1'200'000; ++block) {
      body += QStringLiteral(
                  "<div class=\"part\"><h2>第%1节</h2><p>这是一段很美丽的文字，"
                  "<b>粗体</b>和<a href=\"#n%1\">链接</a>都在其中。</p>"
                  "<ul><li>甲</li><li>乙</li></ul></div>")
                  .arg(block);
    }
    const QString path = Path(QStringLiteral("大文章.html"));
    WriteFile(path, Bytes(Gbk(body.toStdString())));
    // On disk the file is over 1.4 MB.
    QVERIFY(QFileInfo(path).size() > 1'400'000);
    AnswerDialogs({path});
    Click("按钮_打开网页");
    const GbkText article = Bridge().GetEditorHtml().value();
    QVERIFY(article.size() > 1'400'000);
    QVERIFY(!window_->Pages().HasUnsavedArticle());

    const QString saved = Path(QStringLiteral("大文章-另存.html"));
    AnswerDialogs({saved});
    Click("按钮_保存网页");
    // The saved file holds exactly the bytes the editor reads.
    QCOMPARE(ReadFile(saved), Bytes(article));

    Click("按钮_生成伪原创");
    QCOMPARE(Tabs()->currentIndex(), 1);
    const GbkText result = Result();
    // The result is a whole document around the rewritten article, so it is larger than the
    // article.
    QVERIFY(result.size() > article.size());
    QVERIFY(result.find(Gbk("漂亮")) != GbkText::npos);
    const QString saved_result = Path(QStringLiteral("大文章-结果.html"));
    AnswerDialogs({saved_result});
    Click("按钮_保存网页");
    QCOMPARE(ReadFile(saved_result), Bytes(result));
    for (const QString& file : {saved, saved_result}) {
      // The styles the panes use for showing the article are absent from both files.
      QVERIFY(!ReadFile(file).contains("content-visibility"));
    }

    Click("按钮_复制返回编辑");
    const GbkText copied_back = Bridge().GetEditorHtml().value();
    QVERIFY(copied_back.find(Gbk("漂亮")) != GbkText::npos);
    // The copied-back article keeps the exchanged word and at least half of the result's size.
    QVERIFY(copied_back.size() >= result.size() / 2);
    Click("按钮_新建页面");
  }

  // Rewrite, copy back, rewrite: the result does not grow, in either mode. The normal
  // mode's <BR> between blocks, copied back, stays one break.
  void roundTripThroughCopyBackDoesNotGrow() {
    auto* mode = Control<QComboBox>("组合框_模式选择");
    // The two indexes are the normal mode (0) and the careful mode (1) of the comment below.
    for (const int m : {0, 1}) {
      mode->setCurrentIndex(m);
      Bridge().SetEditorHtml(Gbk("<p>第一段很美丽。</p><p>第二段。</p><p>第三段。</p>"));
      std::vector<GbkText> results;
      // Rounds two and three start from copied-back results, so any growth would show between
      // them.
      for (int round = 0; round < 3; ++round) {
        Click("按钮_生成伪原创");
        results.push_back(Result());
        Click("按钮_复制返回编辑");
      }
      const auto breaks = [](const GbkText& html) {
        GbkText lower = html;
        // Lowering capital letters lets <BR> and <br> count alike.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        std::size_t count = 0;
        for (std::size_t at = lower.find("<br>"); at != GbkText::npos;
             at = lower.find("<br>", at + 1)) {
          ++count;
        }
        return count;
      };
      // The normal mode writes a <BR> for each line break between blocks; the careful mode
      // keeps an HTML article's breaks as white space.
      QCOMPARE(breaks(results[0]), std::size_t{m == 0 ? 2u : 0u});
      for (const GbkText& result : results) QCOMPARE(breaks(result), breaks(results[0]));
      // From the second round on the size holds steady, so copying back adds nothing.
      QCOMPARE(results[2].size(), results[1].size());
    }
    // Puts the mode back to normal for anything that runs later.
    mode->setCurrentIndex(0);
  }
};

}  // namespace qinghe

int main(int argc, char** argv) {
  // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the
  // QApplication is created.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  // The translations are installed before any test runs; qtTextsAreChinese checks them.
  qinghe::InstallChineseTranslations(application);
  qinghe::PageCommandsTest test;
  // qExec runs the private slots in the order they are declared.
  return QTest::qExec(&test, argc, argv);
}

#include "page_commands_test.moc"
