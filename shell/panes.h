// The two browser panes of the main window, set up so that no article can run a script,
// read local files, fetch anything from a web server, or lead a pane away from what the
// program put into it. Each pane has a context menu of the program's own with editing
// commands only; no page action that navigates (back, forward, reload, save page, view
// source) runs.
#pragma once

#include <QWebEngineView>

namespace qinghe {

// The editor pane: runs the editor page's own script (the page keeps the article in a frame
// that is sandboxed without scripts); its page may not read other local files or remote
// resources, open windows, or leave the page that the program navigated to. Its context
// menu: 剪切, 复制, 粘贴, 全选.
QWebEngineView* CreateEditorPane(QWidget* parent);

// The result pane: runs no page script at all, reads no local files and follows no link;
// it only shows what the program writes or navigates to. A document the program wrote (a
// rewrite's result, the about page) fetches nothing from web servers; the help page, a web
// page, loads as one. Its context menu: 复制, 全选. A copy from it (the copy key, the
// context menu) puts the document's own markup on the clipboard.
QWebEngineView* CreateResultPane(QWidget* parent);

}  // namespace qinghe
