/*
 * Builds the clean copy. A script run in the application world clones every range of the selection
 * into a detached div, strips the marking spans with kRemoveHighlightsFunction, and returns the
 * markup together with the plain text. The callback puts both on the clipboard as one MIME object.
 * CopyKeyFilter catches the copy key across the view's widget tree and runs this copy in place of
 * the browser's own.
 */
#include "shell/clean_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "shell/exchange_highlight.h"
#include "shell/widget_tree_filter.h"

namespace qinghe {
namespace {

// The selection's markup (without highlights) and text, or null when nothing is selected.
const char kSelectionScript[] =
    "(function() {"
    "  const selection = window.getSelection();"
    "  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return null;"
    "  const box = document.createElement('div');"
    "  for (let i = 0; i < selection.rangeCount; ++i)"
    "    box.appendChild(selection.getRangeAt(i).cloneContents());"
    "  return [%1(box).innerHTML, selection.toString()];"
    "})()";

class CopyKeyFilter : public WidgetTreeFilter {
 public:
  explicit CopyKeyFilter(QWebEngineView& view) : WidgetTreeFilter(view), view_(view) {}

 protected:
  bool FilterEvent(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Copy)) return false;
    // The override is accepted so that the key comes as a key press, which is ours.
    key->accept();
    // Both the override and the press are consumed, so the browser's own copy never runs; the copy
    // itself is made once, on the press.
    if (event->type() == QEvent::KeyPress) CopySelectionMarkup(*view_.page());
    return true;
  }

 private:
  QWebEngineView& view_;
};

}  // namespace

void CopySelectionMarkup(QWebEnginePage& page) {
  page.runJavaScript(
      QString::fromLatin1(kSelectionScript).arg(QString::fromLatin1(kRemoveHighlightsFunction)),
      QWebEngineScript::ApplicationWorld, [](const QVariant& value) {
        const QVariantList parts = value.toList();
        // A null answer (nothing selected) or no answer at all is not a two-element list, so the
        // clipboard is left alone.
        if (parts.size() != 2) return;
        auto* data = new QMimeData;
        data->setHtml(parts[0].toString());
        data->setText(parts[1].toString());
        QGuiApplication::clipboard()->setMimeData(data);
      });
}

void InstallMarkupCopyKeys(QWebEngineView& view) { new CopyKeyFilter(view); }

}  // namespace qinghe
