/*
 * Implements the page commands. Opening reads a file whole, detects and decodes its encoding,
 * loads the text into the editor through the bridge, and records the editor's markup as the
 * settled article. Saving reads the editor or the result pane, encodes the text in the article's
 * encoding (offering UTF-8 when GBK fails), writes the file, and then updates the settled article
 * and the title's file name. HasUnsavedArticle compares the editor with the settled article, and
 * SettleUnsavedArticle asks the user before NewPage and OpenPageFile replace the article. Dropped
 * files go through an event filter on the window's widget tree, which hands their path to the
 * given open function.
 */
#include "shell/page_commands.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include "fileio/file_io.h"
#include "shell/browser_bridge.h"
#include "shell/message_box.h"
#include "shell/widget_tree_filter.h"

namespace qinghe {
namespace {

constexpr int kEditorTab = 0;
constexpr int kResultTab = 1;

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "无法读取文件：PATH：CAUSE"; the cause is the status's message without the path that the
// file functions put before it.
void ReportFileError(const char* what, const QString& path, const Status& status) {
  // For example, path "/a/b.txt" with message "/a/b.txt: No such file" gives the cause "No such
  // file". A message without that prefix is shown whole.
  std::string_view cause = status.message();
  const std::string prefix = LocalPath(path) + ": ";
  if (cause.starts_with(prefix)) cause.remove_prefix(prefix.size());
  ShowMessageBox(QMessageBox::Information, QStringLiteral("出错了"),
                 QString::fromUtf8(what) + path + QStringLiteral("：") +
                     QString::fromUtf8(cause.data(), static_cast<qsizetype>(cause.size())));
}

class ArticleDropFilter : public WidgetTreeFilter {
 public:
  ArticleDropFilter(QWidget& window, std::function<void(const QString&)> open)
      : WidgetTreeFilter(window), open_(std::move(open)) {}

 protected:
  // Drag enter and drag move are accepted as well as the drop, because Qt delivers a Drop only
  // after the drag was accepted. Returning true keeps the event from the widget under the cursor,
  // while other drags return false and pass on unchanged.
  bool FilterEvent(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        break;
      default:
        return false;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedArticlePath(*drop->mimeData());
    if (path.isEmpty()) return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Only the drop itself opens the file; enter and move just accept it.
    if (event->type() == QEvent::Drop) open_(path);
    return true;
  }

 private:
  std::function<void(const QString&)> open_;
};

}  // namespace

PageCommands::PageCommands(QWidget& window, BrowserBridge& bridge, QTabWidget& tabs,
                           QWebEngineView& result_pane)
    : window_(window),
      bridge_(bridge),
      tabs_(tabs),
      result_pane_(result_pane),
      caption_(window.windowTitle()) {}

void PageCommands::NewPage() {
  if (!SettleUnsavedArticle()) return;
  bridge_.SetEditorHtml(GbkText());
  tabs_.setCurrentIndex(kEditorTab);
  // With an empty settled article, anything typed afterwards counts as unsaved.
  settled_article_ = GbkText();
  article_encoding_ = TextEncoding::kGbk;
  SetArticleFile(QString());
}

void PageCommands::OpenPageFile() {
  if (!SettleUnsavedArticle()) return;
  if (const std::optional<QString> path = chooser_.ChooseToOpen(&window_)) OpenFile(*path);
}

void PageCommands::OpenFile(const QString& path) {
  const Result<std::string> bytes = ReadWholeFile(LocalPath(path));
  if (!bytes.ok()) {
    ReportFileError("无法读取文件：", path, bytes.status());
    return;
  }
  const Result<TextEncoding> encoding = DetectEncoding(*bytes);
  const Result<std::string> text =
      encoding.ok() ? DecodeText(*bytes, *encoding) : Result<std::string>(encoding.status());
  if (!text.ok()) {
    ShowMessageBox(QMessageBox::Information, QStringLiteral("出错了"),
                   QStringLiteral("无法打开文件：") + path +
                       QStringLiteral("\n它不是 GBK、UTF-8 或 UTF-16 文本：") +
                       QString::fromStdString(text.status().message()));
    return;
  }
  article_encoding_ = *encoding;
  bridge_.SetEditorHtml(*text);
  tabs_.setCurrentIndex(kEditorTab);
  // The settled article is read back from the editor, not taken from the decoded text, so it
  // matches what later reads return. If that read fails, settled_article_ stays empty (nullopt),
  // and any non-empty editor then counts as unsaved.
  Result<GbkText> article = bridge_.GetEditorHtml();
  settled_article_.reset();
  if (article.ok()) settled_article_ = std::move(article).value();
  SetArticleFile(path);
}

void PageCommands::SavePageFile() {
  if (const std::optional<QString> path = chooser_.ChooseToSave(&window_)) {
    SaveTo(*path, tabs_.currentIndex());
  }
}

void PageCommands::SaveToArticleFile() {
  // When the result tab is current or the article has no file, the dialog is shown, as
  // SavePageFile does.
  if (article_file_.isEmpty() || tabs_.currentIndex() != kEditorTab) {
    SavePageFile();
    return;
  }
  SaveTo(article_file_, kEditorTab);
}

bool PageCommands::SettleUnsavedArticle() {
  if (!HasUnsavedArticle()) return true;
  switch (AskAboutUnsavedWork(&window_, caption_, QStringLiteral("文章尚未保存，是否先保存？"))) {
    case UnsavedAnswer::kDiscard:
      return true;
    case UnsavedAnswer::kCancel:
      return false;
    case UnsavedAnswer::kSave:
      break;
  }
  // SaveTo's result is passed on, so a failed save keeps the article and cancels the replacement.
  if (!article_file_.isEmpty()) return SaveTo(article_file_, kEditorTab);
  const std::optional<QString> path = chooser_.ChooseToSave(&window_);
  return path && SaveTo(*path, kEditorTab);
}

bool PageCommands::SaveTo(const QString& path, int tab) {
  Result<GbkText> text = Status();
  if (tab == kEditorTab) {
    text = bridge_.GetEditorHtml();
  } else if (tab == kResultTab) {
    text = bridge_.GetPaneOuterHtml(result_pane_);
  } else {
    return false;
  }
  if (!text.ok()) {
    ReportFileError("无法保存文件：", path, text.status());
    return false;
  }
  Result<std::string> bytes = EncodeText(*text, article_encoding_);
  // Only a GBK article gets the UTF-8 offer; a failure in another encoding goes straight to the
  // report below.
  if (!bytes.ok() && article_encoding_ == TextEncoding::kGbk) {
    // Code page 936 cannot write a character of the text: UTF-8 can, if the user agrees.
    if (!AskYesNo(&window_, QStringLiteral("保存"),
                  QStringLiteral("GBK 无法写入文章中的字符（%1）。以 UTF-8 保存吗？")
                      .arg(QString::fromStdString(bytes.status().message())))) {
      return false;
    }
    bytes = EncodeText(*text, TextEncoding::kUtf8);
    // The article's encoding changes only when the UTF-8 encoding worked. Otherwise its failure is
    // reported below.
    if (bytes.ok()) article_encoding_ = TextEncoding::kUtf8;
  }
  // An encoding failure travels in written, so it takes the same report path as a write failure.
  Status written = bytes.status();
  if (written.ok()) written = WriteFileAtomically(LocalPath(path), *bytes, true);
  if (!written.ok()) {
    ReportFileError("无法保存文件：", path, written);
    return false;
  }
  // Saving the result also settles the article it was made from.
  if (tab == kEditorTab) {
    settled_article_ = std::move(text).value();
    SetArticleFile(path);
  } else if (Result<GbkText> article = bridge_.GetEditorHtml(); article.ok()) {
    settled_article_ = std::move(article).value();
  }
  return true;
}

void PageCommands::CopyResultToEditor() {
  const Result<GbkText> result = bridge_.GetPaneOuterHtml(result_pane_);
  if (!result.ok()) {
    ShowError(result.status());
    return;
  }
  bridge_.SetEditorHtml(*result);
  tabs_.setCurrentIndex(kEditorTab);
}

void PageCommands::SwitchPane() {
  // The tab is read once, so switching 0 to 1 on the first line is not flipped back by the second.
  const int tab = tabs_.currentIndex();
  if (tab == kEditorTab) tabs_.setCurrentIndex(kResultTab);
  if (tab == kResultTab) tabs_.setCurrentIndex(kEditorTab);
}

bool PageCommands::HasUnsavedArticle() {
  // An editor that cannot be read may hold anything.
  const Result<GbkText> article = bridge_.GetEditorHtml();
  // An empty editor is never unsaved. A settled article of nullopt compares unequal to any text.
  return !article.ok() || (!article->empty() && article.value() != settled_article_);
}

void PageCommands::SetArticleFile(const QString& path) {
  article_file_ = path;
  window_.setWindowTitle(
      path.isEmpty() ? caption_ : QFileInfo(path).fileName() + QStringLiteral(" - ") + caption_);
}

QString DroppedArticlePath(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  // A drag of two or more files, or of a non-local URL, is refused.
  if (urls.size() != 1 || !urls.first().isLocalFile()) return QString();
  const QString path = urls.first().toLocalFile();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QStringLiteral("html") && suffix != QStringLiteral("htm") &&
      suffix != QStringLiteral("txt")) {
    return QString();
  }
  return path;
}

void AcceptArticleDrops(QWidget& window, std::function<void(const QString&)> open) {
  // Without this flag the window receives no drag events for the filter to see.
  window.setAcceptDrops(true);
  new ArticleDropFilter(window, std::move(open));
}

}  // namespace qinghe
