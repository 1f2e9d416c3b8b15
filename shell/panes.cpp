#include "panes.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "clean_copy.h"

namespace qinghe {
namespace {

// A page that goes only where the program sends it: its main frame accepts only the
// navigations the program starts itself, and no frame follows a clicked link or a submitted
// form. Console messages of the page are dropped (the program keeps no log).
class GuardedPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl&, NavigationType type, bool is_main_frame) override {
    if (is_main_frame) return type == NavigationTypeTyped;
    return type != NavigationTypeLinkClicked && type != NavigationTypeFormSubmitted;
  }

  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}
};

// The result pane's page: its copy command (the context menu's) copies the document's own
// markup, not the styles the browser computes for it.
class ResultPage : public GuardedPage {
 public:
  using GuardedPage::GuardedPage;

  void triggerAction(WebAction action, bool checked) override {
    if (action == Copy) {
      CopySelectionMarkup(*this);
      return;
    }
    GuardedPage::triggerAction(action, checked);
  }
};

// Gives `view` its `page` with the settings of both panes; `page_script`: whether the page's
// own script may run.
QWebEngineView* SetUpPane(QWebEngineView* view, QWebEnginePage* page, bool page_script) {
  view->setPage(page);
  QWebEngineSettings* settings = view->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, page_script);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  return view;
}

}  // namespace

QWebEngineView* CreateEditorPane(QWidget* parent) {
  auto* view = new QWebEngineView(parent);
  return SetUpPane(view, new GuardedPage(view), true);
}

QWebEngineView* CreateResultPane(QWidget* parent) {
  auto* view = new QWebEngineView(parent);
  SetUpPane(view, new ResultPage(view), false);
  InstallMarkupCopyKeys(*view);
  return view;
}

}  // namespace qinghe
