/*
 * Builds and runs the frameless main window. The constructor creates the picture buttons, the two
 * panes in a tab widget, the options box, the settings menu and the shortcuts, and then the
 * bridge, page commands, review and online actions that work through them. RunCreatedSequence must
 * follow: it shapes the window, loads the editor page and opens the database session. Each command
 * that touches the article enters busy_ first and returns at once while another command runs.
 * Resizes and state changes redo the layout, the background and the shape.
 */
#include "shell/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>
#include <functional>
#include <iterator>
#include <new>
#include <utility>

#include "linkreplace/link_pass.h"
#include "qinghe_version.h"
#include "shell/cancellable_work.h"
#include "shell/change_review.h"
#include "shell/exchange_highlight.h"
#include "shell/message_box.h"
#include "shell/panes.h"
#include "shell/picture_button.h"
#include "shell/protected_words_dialog.h"
#include "shell/replacement_list_window.h"
#include "shell/widget_tree_filter.h"
#include "shell/window_drag.h"
#include "shell/window_shape.h"

namespace qinghe {
namespace {

// The design size: LayOut places the controls anchored right or bottom by how far the window
// exceeds it, e.g. at a width of 740 the exit button moves from x 603 to 703.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Where the window's pictures stretch: a column of the bottom bar's left panel and a row
// of the panes' frame, both plain there.
constexpr QPoint kStretchAt(450, 240);

// E.g. "loading" gives ":/pictures/loading.gif", a path in the program's Qt resources.
QString Picture(const QString& name) { return QStringLiteral(":/pictures/%1.gif").arg(name); }

// Calls `changed` on every key press in `pane` that may edit the article.
class TypingWatcher : public WidgetTreeFilter {
 public:
  TypingWatcher(QWidget& pane, std::function<void()> changed)
      : WidgetTreeFilter(pane), changed_(std::move(changed)) {}

 protected:
  bool FilterEvent(QObject*, QEvent* event) override {
    // Text composed by an input method arrives as InputMethod events rather than key presses, so
    // it counts as a change too.
    if (event->type() == QEvent::InputMethod) {
      changed_();
    } else if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Shift is left out of the mask, so a shifted character still counts as typed, while any
      // Ctrl, Alt or Meta makes the key a command.
      const Qt::KeyboardModifiers command =
          key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      // Keys that only move the caret carry no text and are not reported.
      const bool typed = !command && !key->text().isEmpty();
      const bool edit_key = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
      // Paste, cut, undo and redo.
      const bool edit_command =
          command == Qt::ControlModifier && (key->key() == Qt::Key_V || key->key() == Qt::Key_X ||
                                             key->key() == Qt::Key_Z || key->key() == Qt::Key_Y);
      if (typed || edit_key || edit_command) changed_();
    }
    // Never consumes the key, so the browser still edits as usual.
    return false;
  }

 private:
  std::function<void()> changed_;
};

}  // namespace

MainWindow::MainWindow(const QString& program_dir, OnlineSettings online)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      program_dir_(program_dir),
      background_(Picture(QStringLiteral("background"))),
      mask_(Picture(QStringLiteral("mask"))) {
  setWindowTitle(QStringLiteral("青禾文章改写器"));
  QFont window_font = font();
  window_font.setPixelSize(12);
  setFont(window_font);
  // The start geometry comes from the primary screen's free area when there is a screen; otherwise
  // it stays at the origin at the design size. Either way it also becomes the minimum size.
  QRect start(0, 0, kWidth, kHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    start = StartGeometry(screen->availableGeometry(), start.size());
  }
  setMinimumSize(start.size());
  setGeometry(start);
  // The emblem of the caption, for the task bar.
  setWindowIcon(QIcon(QPixmap::fromImage(background_.copy(12, 6, 22, 22))));
  CreateControls();
  // The background, the group box and the loading strip are move handles.
  new WindowDrag(*this, {options_, loading_});
  CreateSettingsMenu();
  RegisterCommands();
  // The order matters: the bridge needs the panes that CreateControls made, the page commands need
  // the bridge, and online_ takes references to review_ and to check_update_, which
  // CreateSettingsMenu creates.
  bridge_ = std::make_unique<BrowserBridge>(*editor_pane_, *result_pane_);
  pages_ = std::make_unique<PageCommands>(*this, *bridge_, *tabs_, *result_pane_);
  CreateShortcuts();
  SetTabOrder();
  AcceptArticleDrops(*this, [this](const QString& path) { OpenDroppedFile(path); });
  new TypingWatcher(*editor_pane_, [this] { ArticleChanged(); });
  review_ = new ChangeReview(*result_pane_);
  // After each review choice the figures show the reviewed counts and, when the result pane's
  // markup can be read, the CompareShingles value of reviewed_article_ against it; a failed read
  // leaves the report's default similarity.
  connect(review_, &ChangeReview::StatsChanged, this, [this](const ExchangeStats& stats) {
    ExchangeReport reviewed;
    reviewed.ran = true;
    reviewed.stats = stats;
    const Result<GbkText> shown = bridge_->GetPaneOuterHtml(*result_pane_);
    if (shown.ok()) reviewed.similarity = CompareShingles(reviewed_article_, *shown);
    ShowFigures(reviewed);
  });
  online_ = std::make_unique<OnlineActions>(
      OnlineActions::Window{busy_, *bridge_, *review_, *tabs_, *result_pane_, *check_update_,
                            *checking_},
      program_dir_, std::move(online));
  // Lays out once for the start size; resizeEvent repeats it for every later size.
  LayOut();
}

MainWindow::~MainWindow() = default;

PictureButton* MainWindow::AddPictureButton(QWidget* parent, const char* name,
                                            const QString& picture, bool with_pressed,
                                            QRect place) {
  PictureButton::Pictures pictures;
  pictures.normal = QPixmap(Picture(picture + QStringLiteral("_normal")));
  pictures.hover = QPixmap(Picture(picture + QStringLiteral("_hover")));
  // Only buttons with with_pressed load a pressed picture; the others keep the default pixmap for
  // that state.
  if (with_pressed) pictures.pressed = QPixmap(Picture(picture + QStringLiteral("_pressed")));
  auto* button = new PictureButton(pictures, parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(place);
  return button;
}

void MainWindow::CreateControls() {
  // These geometries are for the 640×480 design; LayOut later moves the ones anchored right or
  // bottom.
  new_page_ = AddPictureButton(this, "按钮_新建页面", "new", false, {19, 39, 29, 28});
  open_page_ = AddPictureButton(this, "按钮_打开网页", "open", false, {56, 39, 29, 28});
  save_page_ = AddPictureButton(this, "按钮_保存网页", "save", false, {96, 39, 29, 28});
  copy_back_ = AddPictureButton(this, "按钮_复制返回编辑", "copyback", false, {136, 39, 29, 28});
  back_to_editor_ = AddPictureButton(this, "按钮_返回编辑", "back", false, {176, 39, 29, 28});
  settings_ = AddPictureButton(this, "按钮_设置", "settings", false, {545, 12, 17, 17});
  minimise_ = AddPictureButton(this, "按钮_最小化窗口", "minimize", false, {575, 12, 17, 17});
  exit_ = AddPictureButton(this, "按钮_退出程序", "exit", false, {603, 12, 17, 17});

  // What the latest rewrite changed, in the free stretch of the tool bar.
  figures_ = new QLabel(this);
  figures_->setObjectName(QStringLiteral("标签_改动"));
  figures_->setGeometry(216, 46, 320, 16);
  figures_->setStyleSheet(QStringLiteral("color: #3a7a3a;"));
  figures_->hide();

  // While an update check that the user asked for runs.
  checking_ = new QLabel(QStringLiteral("正在检查新版本…"), this);
  checking_->setObjectName(QStringLiteral("标签_升级"));
  checking_->setGeometry(416, 46, 120, 16);
  checking_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  checking_->setStyleSheet(QStringLiteral("color: #3a7a3a;"));
  checking_->hide();

  link_ = new QLabel(this);
  link_->setObjectName(QStringLiteral("超级链接框1"));
  link_->setGeometry(544, 48, 80, 16);
  link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(link_, &QLabel::linkActivated, this,
          [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); });

  // The panes fill their pages but for a one-pixel margin; the tab bar names them.
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("高级选择夹1"));
  tabs_->setDocumentMode(true);
  // The pane factory is passed as a function pointer, so both panes get the same page, one-pixel
  // margin and tab.
  const auto add_page = [this](QWebEngineView* (*create_pane)(QWidget*), const char* name,
                               const QString& caption) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 1, 1, 1);
    QWebEngineView* pane = create_pane(page);
    pane->setObjectName(QString::fromUtf8(name));
    layout->addWidget(pane);
    tabs_->addTab(page, caption);
    return pane;
  };
  // Tab 0 is the editor and tab 1 the result pane; RewritePipeline and ApplyLinkReplacements
  // switch tabs by these indices.
  editor_pane_ = add_page(&CreateEditorPane, "互联网浏览器1", QStringLiteral("文章编辑区"));
  result_pane_ = add_page(&CreateResultPane, "互联网浏览器2", QStringLiteral("伪原创区"));

  loading_ = new QLabel(this);
  loading_->setObjectName(QStringLiteral("图片框_Loading"));
  loading_->setGeometry(264, 248, 100, 9);
  // The label owns the movie, which runs only while SetLoadingVisible shows the strip.
  loading_movie_ = new QMovie(Picture(QStringLiteral("loading")), QByteArray(), loading_);
  loading_->setMovie(loading_movie_);
  loading_->hide();

  CreateOptions();
  rewrite_ = AddPictureButton(this, "按钮_生成伪原创", "rewrite", true, {535, 429, 80, 30});

  connect(new_page_, &QAbstractButton::clicked, this, &MainWindow::NewPage);
  connect(open_page_, &QAbstractButton::clicked, this, &MainWindow::OpenPageFile);
  connect(save_page_, &QAbstractButton::clicked, this, &MainWindow::SavePageFile);
  connect(copy_back_, &QAbstractButton::clicked, this, &MainWindow::CopyResultToEditor);
  connect(back_to_editor_, &QAbstractButton::clicked, this, &MainWindow::SwitchPane);
  connect(settings_, &QAbstractButton::clicked, this, &MainWindow::ShowSettingsMenu);
  // A hidden window is left alone, because showMinimized would also make it visible.
  connect(minimise_, &QAbstractButton::clicked, this, [this] {
    if (isVisible()) showMinimized();
  });
  // Closing goes through closeEvent, which can still refuse.
  connect(exit_, &QAbstractButton::clicked, this, &QWidget::close);
  connect(make_replace_, &QAbstractButton::clicked, this, &MainWindow::OpenReplacementList);
  connect(apply_replace_, &QAbstractButton::clicked, this, &MainWindow::ApplyLinkReplacements);
  connect(rewrite_, &QAbstractButton::clicked, this, &MainWindow::RewritePipeline);
}

void MainWindow::LayOut() {
  // E.g. at 800×600, dx is 160 and dy 120: the tabs become 768×453 at (16,80), the rewrite button
  // moves to (695,549), and the loading strip to (344,308), staying centred.
  const int dx = width() - kWidth;
  const int dy = height() - kHeight;
  settings_->move(545 + dx, 12);
  minimise_->move(575 + dx, 12);
  exit_->move(603 + dx, 12);
  link_->move(544 + dx, 48);
  figures_->resize(320 + dx, 16);
  tabs_->setGeometry(16, 80, 608 + dx, 333 + dy);
  loading_->move(264 + dx / 2, 248 + dy / 2);
  options_->setGeometry(16, 416 + dy, 504 + dx, 52);
  rewrite_->move(535 + dx, 429 + dy);
}

void MainWindow::CreateOptions() {
  options_ = new QGroupBox(this);
  options_->setObjectName(QStringLiteral("分组框1"));
  options_->setGeometry(16, 416, 504, 52);

  make_replace_ =
      AddPictureButton(options_, "按钮_制作替换", "make_replace", true, {8, 13, 80, 30});
  apply_replace_ =
      AddPictureButton(options_, "按钮_替换内容", "apply_replace", true, {96, 13, 80, 30});

  simplified_ = new QRadioButton(QStringLiteral("简体"), options_);
  simplified_->setObjectName(QStringLiteral("单选框_简体"));
  simplified_->setGeometry(184, 16, 48, 24);
  // Checked from the start, so the radio group always has one checked button.
  simplified_->setChecked(true);
  traditional_ = new QRadioButton(QStringLiteral("繁体"), options_);
  traditional_->setObjectName(QStringLiteral("单选框_繁体"));
  traditional_->setGeometry(232, 16, 48, 24);

  reverse_ = new QCheckBox(QStringLiteral("打乱"), options_);
  reverse_->setObjectName(QStringLiteral("选择框_打乱顺序"));
  reverse_->setGeometry(288, 8, 48, 24);
  shuffle_ = new QCheckBox(QStringLiteral("句子打乱"), options_);
  shuffle_->setObjectName(QStringLiteral("选择框_句子打乱"));
  shuffle_->setGeometry(288, 30, 72, 20);
  output_traditional_ = new QCheckBox(QStringLiteral("生成繁体"), options_);
  output_traditional_->setObjectName(QStringLiteral("选择框_生成繁体"));
  output_traditional_->setGeometry(336, 8, 72, 24);

  mode_ = new QComboBox(options_);
  mode_->setObjectName(QStringLiteral("组合框_模式选择"));
  mode_->setGeometry(416, 16, 80, 20);
  mode_->addItem(QStringLiteral("正常模式"));
  mode_->addItem(QStringLiteral("精准模式"));
  // The index goes to the rewrite as its mode: 0 for the first entry, 1 for the second.
  mode_->setCurrentIndex(0);
}

void MainWindow::CreateSettingsMenu() {
  settings_menu_ = new QMenu(this);
  settings_menu_->setObjectName(QStringLiteral("设置菜单"));
  check_update_ = settings_menu_->addAction(QStringLiteral("在线升级"), this,
                                            &MainWindow::CheckForUpdateOnRequest);
  settings_menu_->addSeparator();
  settings_menu_->addAction(QStringLiteral("保护词设置…"), this, &MainWindow::EditProtectedWords);
  settings_menu_->addAction(QStringLiteral("批量改写…"), this, &MainWindow::RewriteFolder);
  // Checkable: toggling restyles the spans of the review currently shown, and each new rewrite
  // reads its state when it builds the review document.
  mark_changes_ = settings_menu_->addAction(QStringLiteral("标出改动"));
  mark_changes_->setCheckable(true);
  connect(mark_changes_, &QAction::toggled, this,
          [this](bool highlight) { review_->SetHighlight(highlight); });
  settings_menu_->addSeparator();
  settings_menu_->addAction(QStringLiteral("在线帮助"), this, &MainWindow::ShowHelpPage);
  settings_menu_->addAction(QStringLiteral("关于"), this, &MainWindow::ShowAboutPage);
}

void MainWindow::RegisterCommands() {
  // Minimising touches nothing of the article, so it stays available.
  for (QWidget* command : std::initializer_list<QWidget*>{
           new_page_, open_page_, save_page_, copy_back_, back_to_editor_, settings_, exit_,
           make_replace_, apply_replace_, rewrite_, mode_, tabs_->tabBar()}) {
    // The option boxes are not registered, so they stay usable during a rewrite, and ControlsHost
    // reads them when asked; the mode box and the tab bar are registered, so neither can change
    // mid-command.
    busy_.AddCommand(command);
  }
}

void MainWindow::CreateShortcuts() {
  const struct {
    QKeySequence keys;
    void (MainWindow::*command)();
  } shortcuts[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_N), &MainWindow::NewPage},
      {QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::OpenPageFile},
      {QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::SaveArticle},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &MainWindow::SavePageFile},
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), &MainWindow::SwitchPane},
      {QKeySequence(Qt::Key_F5), &MainWindow::RewritePipeline},
      {QKeySequence(Qt::CTRL | Qt::Key_Return), &MainWindow::RewritePipeline},
      {QKeySequence(Qt::CTRL | Qt::Key_Enter), &MainWindow::RewritePipeline},
      {QKeySequence(Qt::Key_F1), &MainWindow::ShowHelpPage},
  };
  for (const auto& shortcut : shortcuts) {
    // Each shortcut is a child of the window and calls the same slot as its button, so it too goes
    // through busy_.
    connect(new QShortcut(shortcut.keys, this), &QShortcut::activated, this, shortcut.command);
  }
  // Esc ends a running rewrite; otherwise it does nothing (it never closes the window).
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &CancellableWork::Request);
}

Status MainWindow::RunCreatedSequence() {
  // Sets shaped_, after which every resize and state change reshapes the window.
  ApplyShape();
  online_->StartUpdateThread();
  link_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(QString::fromLatin1(kMakerAddress), QUrl(kMakerAddress).host()));
  editor_pane_->setUrl(
      QUrl::fromLocalFile(program_dir_ + QStringLiteral("/HTMLedit/HtmlEdit.htm")));
  tabs_->setCurrentIndex(0);
  RegisterTooltips();
  // The database lies in the program's folder; on failure the status is returned and session_
  // stays empty, so commands that need it return at once.
  const QString database = program_dir_ + QLatin1Char('/') + QString::fromLatin1(kDatabaseFileName);
  Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(database.toStdString());
  if (!session.ok()) return session.status();
  session_ = std::move(session).value();
  return {};
}

void MainWindow::ApplyShape() {
  shaped_ = true;
  // A maximised or full-screen window fills its screen: square corners.
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    clearMask();
    return;
  }
  // The mask picture is stretched at the same point as the background, so the shape follows the
  // size; an empty region leaves the mask as it was.
  const QRegion region = MaskRegion(StretchedPicture(mask_, size(), kStretchAt));
  if (!region.isEmpty()) setMask(region);
}

void MainWindow::RegisterTooltips() {
  // The picture buttons of the tool bar and the title bar, with their keys.
  new_page_->setToolTip(QStringLiteral("新建（Ctrl+N）"));
  open_page_->setToolTip(QStringLiteral("打开（Ctrl+O）"));
  save_page_->setToolTip(QStringLiteral("保存（Ctrl+Shift+S；Ctrl+S 存回打开的文件）"));
  exit_->setToolTip(QStringLiteral("退出"));
  minimise_->setToolTip(QStringLiteral("最小化"));
  back_to_editor_->setToolTip(QStringLiteral("返回继续编辑（Ctrl+Tab）"));
  copy_back_->setToolTip(QStringLiteral("复制返回继续编辑"));
  settings_->setToolTip(
      QStringLiteral("设置：在线升级、保护词、批量改写、标出改动、在线帮助（F1）、关于"));
  // The bottom bar.
  make_replace_->setToolTip(
      QStringLiteral("制作替换：编辑替换列表（把文章中的词换成别的词或链接）"));
  apply_replace_->setToolTip(QStringLiteral("替换内容：把替换列表中勾选的行用到编辑区的文章上"));
  simplified_->setToolTip(QStringLiteral("文章是简体中文"));
  traditional_->setToolTip(QStringLiteral("文章是繁体中文：先转为简体再替换同义词，结果转回繁体"));
  reverse_->setToolTip(QStringLiteral("打乱：把文章的段落倒过来排列，最后一段在前"));
  shuffle_->setToolTip(QStringLiteral("句子打乱：随机调换句子的顺序"));
  output_traditional_->setToolTip(QStringLiteral("生成繁体：把结果转换为繁体中文"));
  const QString normal = QStringLiteral("正常模式：词表的每一对同义词依次在全文中互换，标记也在内");
  const QString careful =
      QStringLiteral("精准模式：只改文章正文，只换整词（不拆开别的词），每处只换一次");
  mode_->setItemData(0, normal, Qt::ToolTipRole);
  mode_->setItemData(1, careful, Qt::ToolTipRole);
  mode_->setToolTip(normal + QLatin1Char('\n') + careful);
  rewrite_->setToolTip(QStringLiteral("生成伪原创（F5 或 Ctrl+Enter）"));
}

void MainWindow::SetTabOrder() {
  // The picture buttons take the focus by the Tab key only; the order follows the window
  // from the tool bar through the panes and the bottom bar to the title bar's buttons.
  QWidget* const order[] = {
      new_page_,           open_page_,     save_page_,  copy_back_,   back_to_editor_, tabs_,
      make_replace_,       apply_replace_, simplified_, traditional_, reverse_,        shuffle_,
      output_traditional_, mode_,          rewrite_,    settings_,    minimise_,       exit_};
  for (QWidget* control : order) {
    // Only picture buttons are changed, so that clicking them does not take the focus.
    if (qobject_cast<PictureButton*>(control) != nullptr) control->setFocusPolicy(Qt::TabFocus);
  }
  // Chains each control to the next, giving the order of the array.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

ControlsHost::Controls MainWindow::OptionControls() const {
  return {simplified_, traditional_, mode_, reverse_, output_traditional_, shuffle_};
}

void MainWindow::SetLoadingVisible(bool visible) {
  if (visible) {
    loading_movie_->start();
    loading_->raise();
    loading_->show();
  } else {
    loading_->hide();
    loading_movie_->stop();
  }
}

void MainWindow::RewritePipeline() {
  // Held until the function returns, on every path, the cancel return included.
  const std::optional<BusyGuard::Scope> busy = busy_.TryEnter();
  if (!busy || !session_) return;
  SetLoadingVisible(true);
  // The editor tab shows while the rewrite runs.
  tabs_->setCurrentIndex(0);
  ExchangeReport report;
  // Marked always: the marks carry the review.
  report.mark = true;
  // Overwritten in every branch that goes on to the checks below.
  Result<GbkText> result = Status();
  try {
    // Lives only within the try, so its destructor clears the request during unwinding and no
    // pending Esc outlives the rewrite.
    const CancellableWork work;
    Result<GbkText> article = bridge_->GetEditorHtml();
    if (article.ok()) {
      // The host takes the article by move and reads the option controls live, each time it is
      // asked.
      ControlsHost host(OptionControls(), std::move(article).value());
      result = session_->Rewrite(host, &report);
    } else {
      result = article.status();
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an error shown like any other failure.
    result = Status(ErrorCode::kOutOfMemory, "内存不足，无法完成改写。");
  } catch (const WorkCancelled&) {
    // Esc: the result pane keeps what it showed, and the figures say why nothing came.
    SetLoadingVisible(false);
    figures_->setText(QStringLiteral("改写已取消"));
    figures_->show();
    return;
  }
  if (!result.ok()) {
    SetLoadingVisible(false);
    ShowError(result.status());
    return;
  }
  // Without marked text the plain result is shown and the review stopped, so clicks offer nothing;
  // otherwise the review document is shown with highlights as the menu item stands.
  if (report.marked.empty()) {
    review_->Stop();
    bridge_->ShowResultHtml(*result);
  } else {
    bridge_->ShowResultHtml(ReviewHtml(report.marked, report.places, mark_changes_->isChecked()));
    review_->Start(report);
    // Moved only after Start has copied what the review needs; the similarity figure after each
    // choice compares against it.
    reviewed_article_ = std::move(report.article);
  }
  ShowFigures(report);
  // The result tab comes forward only after the new document was written.
  tabs_->setCurrentIndex(1);
  SetLoadingVisible(false);
}

// Any edit hides the figures, since they no longer describe the article.
void MainWindow::ArticleChanged() { figures_->hide(); }

void MainWindow::NewPage() {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  pages_->NewPage();
  ArticleChanged();
}

void MainWindow::OpenPageFile() {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  // The figures are hidden only when the open changed the article file, so a cancelled open keeps
  // them.
  const QString before = pages_->ArticleFile();
  pages_->OpenPageFile();
  if (pages_->ArticleFile() != before) ArticleChanged();
}

void MainWindow::OpenDroppedFile(const QString& path) {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  const QString before = pages_->ArticleFile();
  pages_->OpenFile(path);
  if (pages_->ArticleFile() != before) ArticleChanged();
}

void MainWindow::SavePageFile() {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  pages_->SavePageFile();
}

void MainWindow::SaveArticle() {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  pages_->SaveToArticleFile();
}

void MainWindow::CopyResultToEditor() {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  pages_->CopyResultToEditor();
  ArticleChanged();
}

void MainWindow::SwitchPane() {
  auto busy = busy_.TryEnter();
  if (!busy) return;
  pages_->SwitchPane();
}

void MainWindow::OpenReplacementList() {
  // Held while the window is open, so that the main window cannot be closed under it.
  const std::optional<BusyGuard::Scope> busy = busy_.TryEnter();
  if (!busy || !session_) return;
  ReplacementListWindow window(session_->Cursor(), this);
  // Modal: the scope stays held until the list window closes.
  window.exec();
}

void MainWindow::ApplyLinkReplacements() {
  const std::optional<BusyGuard::Scope> busy = busy_.TryEnter();
  if (!busy || !session_) return;
  // When the editor cannot be read, nothing is written back.
  const Result<GbkText> article = bridge_->GetEditorHtml();
  if (!article.ok()) {
    ShowError(article.status());
    return;
  }
  Result<GbkText> result = Status();
  int replaced = 0;
  try {
    // replaced receives the number of replacements made, shown in the figures on success.
    result = qinghe::ApplyLinkReplacements(session_->Cursor(), *article, &replaced);
  } catch (const std::bad_alloc&) {
    result = Status(ErrorCode::kOutOfMemory, "内存不足，无法完成替换。");
  }
  if (!result.ok()) ShowError(result.status());
  if (result.ok()) {
    figures_->setText(QStringLiteral("替换内容：替换 %1 处").arg(replaced));
    figures_->show();
  }
  // Written back also when nothing changed, and as it was read when the list is unreadable.
  bridge_->SetEditorHtml(result.ok() ? *result : *article);
  tabs_->setCurrentIndex(0);
}

void MainWindow::ShowFigures(const ExchangeReport& report) {
  if (!report.ran) {
    figures_->hide();
    return;
  }
  // The figures text is converted from a standard string.
  figures_->setText(QString::fromStdString(FiguresText(report)));
  figures_->show();
}

void MainWindow::EditProtectedWords() {
  const std::optional<BusyGuard::Scope> busy = busy_.TryEnter();
  if (!busy || !session_) return;
  const Result<const std::vector<GbkText>*> stored = session_->StoredProtectedWords();
  if (!stored.ok()) {
    ShowError(stored.status());
    return;
  }
  // Only the dialog's changes are stored, so that words another window stored meanwhile
  // stay.
  const std::vector<GbkText> shown = **stored;
  ProtectedWordsDialog dialog(shown, this);
  if (dialog.exec() != QDialog::Accepted) return;
  const std::vector<GbkText> edited = dialog.Words();
  const auto missing_from = [](const std::vector<GbkText>& words,
                               const std::vector<GbkText>& other) {
    std::vector<GbkText> missing;
    for (const GbkText& word : words) {
      if (std::find(other.begin(), other.end(), word) == other.end()) missing.push_back(word);
    }
    return missing;
  };
  if (const Status status =
          session_->ChangeProtectedWords(missing_from(edited, shown), missing_from(shown, edited));
      !status.ok()) {
    ShowError(status);
  }
}

void MainWindow::RewriteFolder() {
  const std::optional<BusyGuard::Scope> busy = busy_.TryEnter();
  if (!busy || !session_) return;
  // The folder chooser is a stored function; nothing means the user cancelled.
  const std::optional<BatchFolders> folders = batch_folders_(this);
  if (!folders) return;
  const QString title = QStringLiteral("批量改写");
  switch (PlaceOfOutput(*folders)) {
    case FolderPlace::kSame:
      ShowMessageBox(QMessageBox::Warning, title,
                     QStringLiteral("输出文件夹不能是文章文件夹本身：改写的结果不会写在原文上。"));
      return;
    case FolderPlace::kInside:
      if (!AskYesNo(this, title,
                    QStringLiteral("输出文件夹在文章文件夹之内，查找文章时会跳过它。是否继续？"))) {
        return;
      }
      break;
    case FolderPlace::kApart:
      break;
  }
  // The options as they stand now: the batch's workers never read the controls.
  BatchRewriteDialog dialog(session_->Path(), ControlsHost::OptionsNow(OptionControls()), *folders,
                            this);
  dialog.exec();
}

void MainWindow::ShowSettingsMenu() {
  // Screen point under the settings button: with the window at (100,50) and the button at
  // (545,12), 17 high, the menu opens at (645,79).
  settings_menu_->exec(QPoint(x() + settings_->x(), y() + settings_->y() + settings_->height()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing is refused while another command holds busy_ or when the page commands do not settle
  // an unsaved article; holding the scope keeps the commands disabled while they ask.
  auto busy = busy_.TryEnter();
  if (!busy || !pages_->SettleUnsavedArticle()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Paints the picture that resizeEvent already stretched, so a paint does no stretching.
  painter.drawPixmap(0, 0, stretched_background_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Stretched once per size at kStretchAt, where the picture is plain.
  stretched_background_ = QPixmap::fromImage(StretchedPicture(background_, size(), kStretchAt));
  LayOut();
  // shaped_ is false until RunCreatedSequence, so resizes during construction set no mask.
  if (shaped_) ApplyShape();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Maximising and restoring change the corners, so each state change reshapes the window.
  if (event->type() == QEvent::WindowStateChange && shaped_) ApplyShape();
}

}  // namespace qinghe
