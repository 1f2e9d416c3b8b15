// The main window: its controls, its event handlers and the rewrite it starts.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "base/status.h"
#include "session/rewrite_session.h"
#include "shell/batch_dialog.h"
#include "shell/browser_bridge.h"
#include "shell/busy_guard.h"
#include "shell/controls_host.h"
#include "shell/online_actions.h"
#include "shell/page_commands.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMovie;
class QRadioButton;
class QTabWidget;
class QWebEngineView;

namespace qinghe {

class ChangeReview;
class PictureButton;

// The frameless main window "青禾文章改写器" with its picture buttons, the tab control
// holding the editor and result panes, the rewrite options and the settings menu. Its
// 640 x 480 layout is its start and least size (less on a screen that has not that much
// room); it can be resized by its edges and maximised by a double click on its background
// (WindowDrag), and then the panes take the extra room while the shape, the picture and the
// bars follow. It owns the rewrite session (the database connection, the record cursor and
// the word pairs) and its online side (OnlineActions). Every control carries its name as its object
// name. Its handlers run one user action at a time: while a long one runs (it lets the window
// handle events), the other commands are disabled and refused, and the window cannot be closed.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `program_dir`: the directory that holds the editor page and the database file.
  explicit MainWindow(const QString& program_dir, OnlineSettings online = {});
  ~MainWindow() override;

  // The window-created sequence: shapes the window, starts the update thread, sets the
  // hyperlink, navigates the editor pane to the editor page, makes tab 0 current, registers
  // the tooltips and opens the database. The error says why the database cannot be opened.
  Status RunCreatedSequence();

  BrowserBridge& Bridge() { return *bridge_; }
  QWebEngineView& EditorPane() { return *editor_pane_; }
  QWebEngineView& ResultPane() { return *result_pane_; }
  // True while a long command (a rewrite) runs.
  bool IsBusy() const { return busy_.IsBusy(); }
  // The page commands' state (the article's file, the file dialog).
  PageCommands& Pages() { return *pages_; }

 public slots:
  // Shows the loading strip and tab 0, runs the rewrite stages on the editor's article,
  // shows the result in the result pane, ready for 审阅改动 (ChangeReview; the exchanged
  // words highlighted while "标出改动" is ticked), then tab 1, and hides the strip;
  // "替换 N 处 · 改动 X.X% · 相似度 Y%" in the tool bar tells what the synonym stage changed
  // (hidden when no stage ran). Refused while a long command runs. The editor is not changed. When
  // the article or the word table cannot be read (or memory runs out) a message says why and the
  // result pane keeps what it showed. Esc ends a running rewrite: "改写已取消", and the result pane
  // keeps what it showed.
  void RewritePipeline();
  // The page commands (see PageCommands); each is refused while a long command runs.
  void NewPage();
  void OpenPageFile();
  void SavePageFile();
  // Saves the article to its file without asking, when it has one (Ctrl+S).
  void SaveArticle();
  void CopyResultToEditor();
  // Shows the other of the two tabs.
  void SwitchPane();
  // Opens the file at `path` as OpenPageFile opens the chosen one (a dropped file).
  void OpenDroppedFile(const QString& path);
  // The replacement list window, modal over this one, and the link replacement pass on the
  // editor's article, which it shows ("替换内容：替换 N 处" in the tool bar tells how many
  // places it replaced); refused while a long command runs. A list or an article that
  // cannot be read is shown with its reason.
  void OpenReplacementList();
  void ApplyLinkReplacements();
  // The settings menu under its button, and its items; the online ones are OnlineActions'.
  void ShowSettingsMenu();
  // "保护词设置…": edits the stored protected words in a modal dialog.
  void EditProtectedWords();
  // "批量改写…": asks for a folder of articles and an output folder (BatchFolderDialog),
  // refuses an output folder that is the folder of articles and asks before using one inside
  // it (which the search for articles then leaves out), and runs the batch with the options
  // the controls hold now, in a modal BatchRewriteDialog.
  void RewriteFolder();
  void SetBatchFolderDialog(BatchFolderDialog dialog) { batch_folders_ = std::move(dialog); }
  // The settings menu's online items (OnlineActions).
  void CheckForUpdateOnRequest() { online_->CheckForUpdateOnRequest(); }
  bool IsCheckingForUpdate() const { return online_->IsCheckingForUpdate(); }
  void ShowHelpPage() { online_->ShowHelpPage(); }
  void ShowAboutPage() { online_->ShowAboutPage(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Refused while a long command runs; when the editor holds an unsaved article, asks
  // first whether to save it (PageCommands::SettleUnsavedArticle); 取消 keeps the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateOptions();
  void CreateSettingsMenu();
  void RegisterCommands();
  void CreateShortcuts();
  PictureButton* AddPictureButton(QWidget* parent, const char* name, const QString& picture,
                                  bool with_pressed, QRect place);
  void ApplyShape();
  void RegisterTooltips();
  void SetTabOrder();
  // Places the controls for the window's present size.
  void LayOut();
  void SetLoadingVisible(bool visible);
  // The controls of the options group that a rewrite asks.
  ControlsHost::Controls OptionControls() const;
  void ShowFigures(const ExchangeReport& report);
  // The figures of the last rewrite no longer describe the article.
  void ArticleChanged();

  QString program_dir_;
  QImage background_;
  QImage mask_;
  QPixmap stretched_background_;
  bool shaped_ = false;
  PictureButton* new_page_ = nullptr;
  PictureButton* open_page_ = nullptr;
  PictureButton* save_page_ = nullptr;
  PictureButton* copy_back_ = nullptr;
  PictureButton* back_to_editor_ = nullptr;
  PictureButton* settings_ = nullptr;
  PictureButton* minimise_ = nullptr;
  PictureButton* exit_ = nullptr;
  PictureButton* make_replace_ = nullptr;
  PictureButton* apply_replace_ = nullptr;
  PictureButton* rewrite_ = nullptr;
  QLabel* link_ = nullptr;
  QLabel* figures_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QWebEngineView* editor_pane_ = nullptr;
  QWebEngineView* result_pane_ = nullptr;
  QLabel* loading_ = nullptr;
  QMovie* loading_movie_ = nullptr;
  QGroupBox* options_ = nullptr;
  QRadioButton* simplified_ = nullptr;
  QRadioButton* traditional_ = nullptr;
  QCheckBox* reverse_ = nullptr;
  QCheckBox* shuffle_ = nullptr;
  QCheckBox* output_traditional_ = nullptr;
  QComboBox* mode_ = nullptr;
  QMenu* settings_menu_ = nullptr;
  QAction* mark_changes_ = nullptr;
  QAction* check_update_ = nullptr;
  QLabel* checking_ = nullptr;
  BatchFolderDialog batch_folders_ = ShowBatchFolderDialog;

  std::unique_ptr<RewriteSession> session_;
  std::unique_ptr<BrowserBridge> bridge_;
  std::unique_ptr<PageCommands> pages_;
  BusyGuard busy_;
  // After everything its update checks use, so that they are stopped and joined first.
  std::unique_ptr<OnlineActions> online_;
  // 审阅改动 of the rewrite that the result pane shows.
  ChangeReview* review_ = nullptr;
  GbkText reviewed_article_;  // the article of the rewrite under review, as read
};

}  // namespace qinghe
