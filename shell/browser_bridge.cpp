#include "shell/browser_bridge.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>

#include "codepage/text_encoding.h"
#include "shell/exchange_highlight.h"

namespace qinghe {
namespace {

const QUrl kBlankPage(QStringLiteral("about:blank"));

// `text` as a JavaScript expression: a one-element JSON array, indexed. JSON escapes every
// quote, backslash and control character, so no text can end the string early.
QString ScriptString(const QString& text) {
  const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(json) + QStringLiteral("[0]");
}

// Handles the window's events until `done` is set or `time_limit` passes; returns `done`.
// The loop is also left when the application quits.
bool WaitUntil(QEventLoop& loop, const bool& done, std::chrono::milliseconds time_limit) {
  if (done) return true;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(time_limit);
  loop.exec();
  return done;
}

// The inner HTML of the editor frame's body, every line break written as CR LF and a CR LF
// before the start tag of each block element that does not open the body (unless a line
// break or a <br> already stands there, so that writing the text back and reading it again
// gives the same text, and a rewrite's <BR> between blocks copied back stays one break).
// The paragraphs of an article are then its lines. Null when the frame has no body.
const char kEditorHtmlScript[] =
    "(function() {"
    "  let body;"
    "  try { body = frames[0].document.body; } catch (e) { return null; }"
    "  if (!body) return null;"
    "  const blocks = new Set(['ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'CAPTION', 'CENTER',"
    "    'DD', 'DETAILS', 'DIALOG', 'DIR', 'DIV', 'DL', 'DT', 'FIELDSET', 'FIGCAPTION', 'FIGURE',"
    "    'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER', 'HGROUP', 'HR', 'LI',"
    "    'LISTING', 'MAIN', 'MENU', 'NAV', 'OL', 'P', 'PLAINTEXT', 'PRE', 'SECTION', 'SUMMARY',"
    "    'TABLE', 'TBODY', 'TFOOT', 'THEAD', 'TR', 'UL', 'XMP']);"
    "  const html = 'http://www.w3.org/1999/xhtml';"
    "  const copy = body.cloneNode(true);"
    "  for (const element of copy.querySelectorAll('*')) {"
    "    if (element.namespaceURI !== html || !blocks.has(element.tagName)) continue;"
    "    let before = element.previousSibling;"
    "    while (before && before.nodeType === Node.TEXT_NODE && before.data === '')"
    "      before = before.previousSibling;"
    "    if (!before && element.parentNode === copy) continue;"
    "    if (before && before.nodeType === Node.TEXT_NODE && /[\\r\\n]$/.test(before.data))"
    "      continue;"
    "    if (before && before.namespaceURI === html && before.tagName === 'BR') continue;"
    "    element.parentNode.insertBefore(copy.ownerDocument.createTextNode('\\r\\n'), element);"
    "  }"
    "  return copy.innerHTML.replace(/\\r\\n|\\r|\\n/g, '\\r\\n');"
    "})()";

// A carried text for a pane, and a pane's text as a carried text.
QString ToPane(const GbkText& text) { return GbkToQString(text); }
GbkText FromPane(const QVariant& text) { return QStringToGbk(text.toString()); }

// A function of a document and a text's length: gives the document, when the text is very
// long (16 M characters and more), a style sheet of the bridge's own that lets the browser
// skip the layout of every block out of view: a 50 MB article otherwise keeps the browser
// laying it out for minutes before it answers anything. Shorter texts are shown exactly as
// written, without it (on a 1 MB article of many small blocks the sheet kept the browser
// busy for more than a minute). The sheet is adopted, not written into the document, so no
// read of a pane contains it.
const char kLongTextStyleFunction[] =
    "(function(doc, length) {"
    "  if (length < 16777216) { doc.adoptedStyleSheets = []; return; }"
    "  const sheet = new doc.defaultView.CSSStyleSheet();"
    "  sheet.replaceSync(':is(address, article, aside, blockquote, details, dialog, div, dl, '"
    "    + 'fieldset, figure, footer, form, h1, h2, h3, h4, h5, h6, header, li, main, nav, ol, '"
    "    + 'p, pre, section, table, tr, ul) '"
    "    + '{ content-visibility: auto; contain-intrinsic-size: auto 3em; }');"
    "  doc.adoptedStyleSheets = [sheet];"
    "})";

// The error of a read of `pane` that got no answer in `time_limit`.
Status NoAnswer(const QString& pane, std::chrono::milliseconds time_limit) {
  const double seconds = static_cast<double>(time_limit.count()) / 1000.0;
  return {ErrorCode::kBusy, QStringLiteral("无法读取%1：浏览器在 %2 秒内没有回应")
                                .arg(pane)
                                .arg(seconds)
                                .toUtf8()
                                .toStdString()};
}

const QString kEditorName = QStringLiteral("文章编辑区");
const QString kResultName = QStringLiteral("伪原创区");

}  // namespace

QString GbkToQString(const GbkText& text) { return QString::fromStdString(CarriedToUtf8(text)); }

GbkText QStringToGbk(const QString& text) { return Utf8ToCarried(text.toUtf8().toStdString()); }

BrowserBridge::BrowserBridge(QWebEngineView& editor, QWebEngineView& result,
                             std::chrono::milliseconds time_limit)
    : editor_(editor), result_(result), time_limit_(time_limit) {}

std::optional<QVariant> BrowserBridge::RunScript(QWebEngineView& pane, const QString& script) {
  // The answer may come after the time limit, when this call has returned: the callback
  // then only writes into the shared answer, which it keeps alive.
  struct Answer {
    bool done = false;
    QVariant value;
    QEventLoop* loop = nullptr;
  };
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  pane.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                             [answer](const QVariant& value) {
                               answer->value = value;
                               answer->done = true;
                               if (answer->loop != nullptr) answer->loop->quit();
                             });
  const bool done = WaitUntil(loop, answer->done, time_limit_);
  answer->loop = nullptr;
  if (!done) return std::nullopt;
  return answer->value;
}

Result<GbkText> BrowserBridge::GetEditorHtml() {
  const std::optional<QVariant> html = RunScript(editor_, QString::fromLatin1(kEditorHtmlScript));
  if (!html) return NoAnswer(kEditorName, time_limit_);
  if (html->isNull()) return Status(ErrorCode::kNotFound, "无法读取文章编辑区：编辑页面没有载入");
  return FromPane(*html);
}

void BrowserBridge::SetEditorHtml(const GbkText& html) {
  RunScript(editor_,
            QStringLiteral("(function(text) { try { const doc = frames[0].document;"
                           " %1(doc, text.length); doc.body.innerHTML = text; }"
                           " catch (e) {} return true; })(%2)")
                .arg(QString::fromLatin1(kLongTextStyleFunction), ScriptString(ToPane(html))));
}

Result<GbkText> BrowserBridge::GetPaneOuterHtml(QWebEngineView& pane) {
  const std::optional<QVariant> html = RunScript(
      pane,
      QStringLiteral("(function() { const root = document.documentElement;"
                     " if (!root) return '';"
                     " if (!root.querySelector('span[data-qinghe-mark]')) return root.outerHTML;"
                     " return %1(root.cloneNode(true)).outerHTML; })()")
          .arg(QString::fromLatin1(kRemoveHighlightsFunction)));
  if (!html) return NoAnswer(&pane == &result_ ? kResultName : kEditorName, time_limit_);
  return FromPane(*html);
}

void BrowserBridge::LoadBlankResultPage() {
  QEventLoop loop;
  bool loaded = false;
  QObject::connect(result_.page(), &QWebEnginePage::loadFinished, &loop, [&](bool) {
    if (result_.url() != kBlankPage) return;
    loaded = true;
    loop.quit();
  });
  result_.setUrl(kBlankPage);
  WaitUntil(loop, loaded, time_limit_);
}

void BrowserBridge::ShowResultHtml(const GbkText& html) {
  LoadBlankResultPage();
  RunScript(result_,
            QStringLiteral("(function(text) { document.open(); document.write(text);"
                           " document.close(); %1(document, text.length); return true;"
                           " })(%2)")
                .arg(QString::fromLatin1(kLongTextStyleFunction), ScriptString(ToPane(html))));
}

}  // namespace qinghe
