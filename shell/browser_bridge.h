// The bridge between the program's code page 936 texts and the two browser panes.
#pragma once

#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

#include "base/gbk_text.h"
#include "base/status.h"

class QWebEngineView;

namespace qinghe {

// Reads and writes the documents of the editor and result panes through their document
// object model. Every operation is synchronous for its caller: it runs its script and
// handles the window's events until the answer comes or the time limit passes. A read that
// gets no answer in time, or finds no document to read, is an error, never an empty
// article; a write that gets no answer has no further effect. The texts are carried texts
// (text_encoding.h): code page 936 with every character that code page 936 cannot write as
// an escape, which goes into the browser as that character and comes back as the same
// escape, so that nothing is lost in markup, text, <style> or <script> alike. The bridge
// holds no browser object between calls.
class BrowserBridge {
 public:
  // `time_limit`: how long one operation waits for the browser. A big article keeps the
  // browser busy for a long while after it is put into a pane (a 100,000-block article
  // takes about 30 s on a two-core machine), so the default is generous.
  BrowserBridge(QWebEngineView& editor, QWebEngineView& result,
                std::chrono::milliseconds time_limit = std::chrono::seconds(60));

  void SetTimeLimit(std::chrono::milliseconds time_limit) { time_limit_ = time_limit; }

  // The article: the inner HTML of the body of the editor page's first frame. Every line
  // break in it is CR LF, and a CR LF stands before the start tag of each block element
  // (p, div, h1 to h6, lists, tables, ...) that does not open the body and does not follow
  // a line break or a <br>, so the article's paragraphs are its lines. An error when the
  // page has no such frame or the browser does not answer in time.
  Result<GbkText> GetEditorHtml();

  // Replaces the article with `html`; does nothing when the page has no such frame.
  void SetEditorHtml(const GbkText& html);

  // The whole markup of the document that `pane` shows, without highlights
  // (exchange_highlight.h); the empty text when it shows no document; an error when the
  // browser does not answer in time.
  Result<GbkText> GetPaneOuterHtml(QWebEngineView& pane);

  // Shows `html` as a new document in the result pane: navigates the pane to a blank page,
  // waits until it has loaded, then writes the text into it and closes the document.
  void ShowResultHtml(const GbkText& html);

 private:
  // Runs `script` in the bridge's own script world of the pane's page and returns its
  // result, or nothing when the time limit passes first.
  std::optional<QVariant> RunScript(QWebEngineView& pane, const QString& script);
  // Navigates the result pane to a blank page and waits until it has loaded it (or the
  // time limit passes).
  void LoadBlankResultPage();

  QWebEngineView& editor_;
  QWebEngineView& result_;
  std::chrono::milliseconds time_limit_;
};

// Unicode of a carried text (text_encoding.h), for the panes and the window's controls:
// its escapes become the characters they hold.
QString GbkToQString(const GbkText& text);
// The carried text of a pane's or a control's text: characters outside code page 936
// become escapes, so they come back exactly.
GbkText QStringToGbk(const QString& text);

}  // namespace qinghe
