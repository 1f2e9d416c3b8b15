#include "shell/panes.h"

#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <initializer_list>
#include <vector>

#include "shell/clean_copy.h"

namespace qinghe {
namespace {

bool IsWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("ws") || scheme == QLatin1String("wss") ||
         scheme == QLatin1String("ftp");
}

// Blocks every request to a web server from a document that the program wrote or loaded
// from the program directory (the editor page, a rewrite's result, the about page):
// an article's pictures, styles, fonts, frames and media are not fetched. A web page the
// program navigated to (the help page) loads as web pages do.
class RemoteRequestBlocker : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (IsWebScheme(info.requestUrl().scheme()) && !IsWebScheme(info.firstPartyUrl().scheme())) {
      info.block(true);
    }
  }
};

// The page actions a pane runs: editing and selecting, and stopping a load (which ends a
// help page that does not come in time: QWebEngineView::stop goes through here), never
// navigation (back, forward, reload, save page, view source, links).
constexpr QWebEnginePage::WebAction kAllowedActions[] = {
    QWebEnginePage::Cut,      QWebEnginePage::Copy,
    QWebEnginePage::Paste,    QWebEnginePage::SelectAll,
    QWebEnginePage::Undo,     QWebEnginePage::Redo,
    QWebEnginePage::Unselect, QWebEnginePage::PasteAndMatchStyle,
    QWebEnginePage::Stop};

// A page that goes only where the program sends it: its main frame accepts only the
// navigations the program starts itself, no frame follows a clicked link or a submitted
// form, and of its actions only the editing ones and Stop run. Console messages of the page are
// dropped (the program keeps no log).
class GuardedPage : public QWebEnginePage {
 public:
  explicit GuardedPage(QObject* parent) : QWebEnginePage(parent) {
    setUrlRequestInterceptor(new RemoteRequestBlocker(this));
  }

  void triggerAction(WebAction action, bool checked) override {
    for (const WebAction allowed : kAllowedActions) {
      if (action == allowed) {
        QWebEnginePage::triggerAction(action, checked);
        return;
      }
    }
  }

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

// Gives `view` a context menu of the program's own with `actions` of its page.
void SetContextMenu(QWebEngineView* view,
                    std::initializer_list<QWebEnginePage::WebAction> actions) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  const std::vector<QWebEnginePage::WebAction> offered(actions);
  QObject::connect(view, &QWidget::customContextMenuRequested, view, [view, offered](QPoint at) {
    QMenu menu(view);
    menu.setObjectName(QStringLiteral("窗格菜单"));
    for (const QWebEnginePage::WebAction action : offered) {
      if (action == QWebEnginePage::NoWebAction) {
        menu.addSeparator();
      } else {
        menu.addAction(view->page()->action(action));
      }
    }
    menu.exec(view->mapToGlobal(at));
  });
}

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
  SetUpPane(view, new GuardedPage(view), true);
  SetContextMenu(view, {QWebEnginePage::Cut, QWebEnginePage::Copy, QWebEnginePage::Paste,
                        QWebEnginePage::NoWebAction, QWebEnginePage::SelectAll});
  return view;
}

QWebEngineView* CreateResultPane(QWidget* parent) {
  auto* view = new QWebEngineView(parent);
  SetUpPane(view, new ResultPage(view), false);
  SetContextMenu(view, {QWebEnginePage::Copy, QWebEnginePage::SelectAll});
  InstallMarkupCopyKeys(*view);
  return view;
}

}  // namespace qinghe
