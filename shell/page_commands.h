// The commands that act on the two panes as a whole: new page, open, save, copy back,
// switch.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "base/gbk_text.h"
#include "codepage/text_encoding.h"
#include "shell/file_chooser.h"

class QMimeData;
class QTabWidget;
class QWebEngineView;
class QWidget;

namespace qinghe {

class BrowserBridge;

// The page commands of the main window over its bridge and its tab control (tab 0: the
// editor, tab 1: the result). Files are read and written whole, without line-end conversion
// or reading of a charset declaration, in the article's encoding: the one detected when the
// file was opened (DetectEncoding: code page 936, UTF-8 with or without its byte order mark,
// UTF-16 with its mark), code page 936 for a new article; a file that is none of these is
// refused. Reading or writing failures, of files and of the panes, are told to the user
// with their cause and change nothing: the article stays, a file is never written from a
// pane that could not be read, an old file is never left half written. The commands keep
// the article's file (the file it was last opened from or saved to from the editor), shown
// in the window's title, and the article as it was then, to tell an unsaved change; 新建
// and 打开 ask before they replace an unsaved article.
class PageCommands {
 public:
  PageCommands(QWidget& window, BrowserBridge& bridge, QTabWidget& tabs,
               QWebEngineView& result_pane);

  // The one file dialog of the window; tests replace its dialog.
  FileChooser& Chooser() { return chooser_; }

  // Empties the editor and shows it; the result pane keeps its document.
  void NewPage();
  // Asks for a file and opens it.
  void OpenPageFile();
  // When the editor holds an unsaved article, asks "文章尚未保存，是否先保存？" (保存 / 不保存 /
  // 取消) and saves it on 保存. True when the article may now be replaced: nothing was
  // unsaved, it was saved, or the user chose 不保存.
  bool SettleUnsavedArticle();
  // Loads the file at `path` into the editor and shows the editor; a file that cannot be
  // read is reported ("无法读取文件：" and the path), one that is no text in an encoding of
  // ours ("无法打开文件：", the path and the reason), and both leave the editor as it was.
  void OpenFile(const QString& path);
  // Asks for a file name and saves the current tab there: the editor's article on tab 0,
  // the whole result document on tab 1.
  void SavePageFile();
  // Saves in the article's encoding; when code page 936 cannot write a character of the
  // text, asks whether to save in UTF-8 instead (the article's encoding from then on).
  // Saves the article to its file without asking; asks as SavePageFile does when the
  // article has no file yet or when the result tab is current.
  void SaveToArticleFile();
  // Puts the result pane's whole document into the editor and shows the editor.
  void CopyResultToEditor();
  // Shows the other tab.
  void SwitchPane();

  // The file the article was last opened from or saved to, or empty.
  const QString& ArticleFile() const { return article_file_; }
  // The encoding in which the article is saved.
  TextEncoding ArticleEncoding() const { return article_encoding_; }
  // True when the editor holds an article, and it differs from the one last opened or
  // saved.
  bool HasUnsavedArticle();

 private:
  // Writes the text of tab `tab` to `path`; reports a failure. True when written.
  bool SaveTo(const QString& path, int tab);
  void SetArticleFile(const QString& path);

  QWidget& window_;
  BrowserBridge& bridge_;
  QTabWidget& tabs_;
  QWebEngineView& result_pane_;
  FileChooser chooser_;
  QString caption_;
  QString article_file_;
  TextEncoding article_encoding_ = TextEncoding::kGbk;
  // The article as last opened or saved; none when the editor could not be read then.
  std::optional<GbkText> settled_article_ = GbkText();
};

// The path of the one article file that `data` carries (a local .html, .htm or .txt file,
// any case), or empty.
QString DroppedArticlePath(const QMimeData& data);

// Lets `window` and every widget in it take a dropped article file: a drag of one carries
// `open(path)` on its drop; other drags go on to the widgets as before.
void AcceptArticleDrops(QWidget& window, std::function<void(const QString&)> open);

}  // namespace qinghe
