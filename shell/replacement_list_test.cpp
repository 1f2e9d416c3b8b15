// The replacement list window on real database files, and the link replacement pass and
// the window through the main window's buttons on the real editor pane.
#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <memory>
#include <optional>

#include "session/rewrite_session.h"
#include "shell/app.h"
#include "shell/browser_bridge.h"
#include "shell/file_chooser.h"
#include "shell/main_window.h"
#include "shell/page_commands.h"
#include "shell/picture_button.h"
#include "shell/replacement_list_window.h"
#include "store/database.h"
#include "store/database_file.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/window_test_util.h"

namespace qinghe {
namespace {

// Runs `sql` on the file through a connection of its own; the first column of the first
// row, or an empty text.
QString Sql(const QString& path, const QString& sql) {
  // Each call opens a connection of its own, so the test reads and changes the file as another
  // program would, apart from the session's connection. Failing to open or prepare ends the whole
  // run through qFatal rather than failing one test.
  sqlite3* db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
    qFatal("cannot open %s", qPrintable(path));
  sqlite3_stmt* statement = nullptr;
  QString result;
  // Length -1 reads the SQL up to its terminating NUL. The tail pointer is not asked for, so only
  // the first statement in `sql` is prepared and run.
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
    qFatal("%s in %s", sqlite3_errmsg(db), qPrintable(sql));
  }
  // A single step: an INSERT, UPDATE, ALTER or CREATE runs fully and leaves the result empty, and
  // a SELECT yields only row one, column one. A NULL column also gives an empty text, so callers
  // cannot tell NULL from ''. Example: "SELECT count(*) FROM writes" returns "0".
  if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
    result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  // The statement is finalized before the connection closes, because sqlite3_close refuses to
  // close while a prepared statement is still open.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

// Makes `path` a read-only file: by its mode, and, for root (whom modes do not stop), by
// the file system's immutable flag. False when neither holds.
bool MakeReadOnly(const QString& path, bool& immutable) {
  // Cleared first, so the caller's flag is true only when the immutable bit was really set;
  // cleanup relies on this.
  immutable = false;
  const QByteArray name = path.toLocal8Bit();
  // 0444 lets everyone read and no one write.
  if (chmod(name.constData(), 0444) != 0) return false;
  // For a user other than root, the mode alone stops writes, so the flag stays false and the call
  // succeeds.
  if (geteuid() != 0) return true;
  const int fd = open(name.constData(), O_RDONLY);
  int flags = 0;
  // The comma operator adds the immutable bit to the flags read back and then yields the result of
  // the set call. Short-circuiting means nothing is set unless the open and the read of the flags
  // both succeeded. On a file system without these flags, root gets false, and the test that calls
  // this skips.
  immutable = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (fd >= 0) close(fd);
  return immutable;
}

// Takes the immutable bit off again; any failure is ignored. Until the bit is gone, the file's
// mode cannot be changed and the file cannot be removed.
void ClearImmutable(const QString& path) {
  const int fd = open(path.toLocal8Bit().constData(), O_RDONLY);
  int flags = 0;
  if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) close(fd);
}

// Closes the next message box as soon as it shows and keeps its title and text.
struct MessageCatcher : QObject {
  // Filled from the first message box the poll finds; they stay empty if none shows.
  QString title, text;
  // Polls every 10 ms, because a modal box runs its own event loop and the action that shows it
  // does not return until it closes. The timer keeps running inside that loop, so the catcher must
  // be built before the action.
  QTimer poll;
  MessageCatcher() {
    connect(&poll, &QTimer::timeout, this, [this] {
      // Any other kind of modal widget, or none at all, casts to nullptr, and polling simply goes
      // on.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      // Accepting closes the box, so the blocked action returns.
      box->accept();
      // Stops after one box; a second box would stay open.
      poll.stop();
    });
    poll.start(10);
  }
};

// Answers the next question box with "是" (`yes`) or "否" as soon as it shows, and keeps
// its text.
struct QuestionAnswerer : QObject {
  QString text;
  QTimer poll;
  explicit QuestionAnswerer(bool yes) {
    // `yes` picks which button caption to look for.
    connect(&poll, &QTimer::timeout, this, [this, yes] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      // Buttons are matched by their visible captions, so this works with whatever standard
      // buttons the box was given.
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == (yes ? QStringLiteral("是") : QStringLiteral("否"))) button->click();
      }
      poll.stop();
    });
    poll.start(10);
  }
};

}  // namespace

// Tests the list window against a real database file. For each test, init writes a new file with
// three rows, opens a session and a frameless owner window, and opens the window over them;
// cleanup undoes this in an order that Qt ownership requires.
class ReplacementListTest : public QObject {
  Q_OBJECT

 private:
  // Controls are looked up by the Chinese object names the window gives them, the same names
  // windowAndControls checks with findChild.
  template <typename T>
  T* Control(const char* name) {
    return FindControl<T>(*window_, name);
  }
  QTableWidget* List() { return Control<QTableWidget>("超级列表框1"); }
  QLineEdit* Edit(int n) {
    // Index 0 is the find box, 1 the replacement box and 2 the link box. This matches the order of
    // SetEdits, EditTexts and columns 1 to 3 of Rows.
    static const char* const names[] = {"编辑框_被替换内容", "编辑框_替换内容", "编辑框_添加连接"};
    return Control<QLineEdit>(names[n]);
  }
  void Click(const char* button) {
    QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
  }
  // Clicks 删除 and answers its question with "是".
  void ClickDelete() {
    // Built before the click, because the click blocks inside the question box's event loop until
    // the answerer presses a button.
    QuestionAnswerer answer(true);
    Click("按钮_删除");
  }
  // The status text is the first QLabel child of the status bar.
  QString StatusText() { return Control<QStatusBar>("状态条1")->findChild<QLabel*>()->text(); }
  void SetEdits(const QString& a, const QString& b, const QString& c) {
    Edit(0)->setText(a);
    Edit(1)->setText(b);
    Edit(2)->setText(c);
  }
  QStringList EditTexts() { return {Edit(0)->text(), Edit(1)->text(), Edit(2)->text()}; }

  void Open() {
    // The window reads the table when it is built. So a test that changes the file directly must
    // reopen it before the change shows.
    window_ = std::make_unique<ReplacementListWindow>(session_->Cursor(), owner_.get());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void Reopen() {
    // Resetting first destroys the old window before the new one reads the table, so two windows
    // never exist at once.
    window_.reset();
    Open();
  }
  void AddRow(const QString& a, const QString& b, const QString& c, bool d) {
    // The d value goes through a separate arg call because it is an int, while the first call
    // takes three strings. Example: AddRow("seo", "SEO", "", true) runs VALUES ('seo', 'SEO',
    // NULL, 1). The id is left to the table, so init's rows get 1, 2 and 3.
    Sql(db_, QStringLiteral("INSERT INTO th (a, b, c, d) VALUES (%1, %2, %3, %4)")
                 .arg(Quote(a), Quote(b), Quote(c))
                 .arg(d ? 1 : 0));
  }
  // An empty text becomes an unquoted NULL, and a single quote is doubled. For example, it's
  // becomes 'it''s'.
  static QString Quote(const QString& text) {
    return text.isEmpty() ? QStringLiteral("NULL")
                          : QLatin1Char('\'') +
                                QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                QLatin1Char('\'');
  }

  // Each row as "id tick|a|b|c", and each record of th in the same form.
  QStringList Rows() {
    QStringList rows;
    for (int row = 0; row < List()->rowCount(); ++row) {
      // Column 0 carries both the id text and the tick.
      QTableWidgetItem* id = List()->item(row, 0);
      rows << QStringLiteral("%1 %2|%3|%4|%5")
                  .arg(id->text(),
                       id->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"),
                       List()->item(row, 1)->text(), List()->item(row, 2)->text(),
                       List()->item(row, 3)->text());
    }
    return rows;
  }
  QStringList Table() {
    // One query builds every record in rowid order, joined by newlines through group_concat.
    // Coalesce turns NULL into empty text, the way the list shows it. Right after init, this gives
    // "1 1|seo|SEO|", "2 0|优化|网站优化|/tag/1.html" and "3 1|甲||".
    const QString all = Sql(
        db_, QStringLiteral(
                 "SELECT group_concat(id || ' ' || d || '|' || coalesce(a, '') || '|' || "
                 "coalesce(b, '') "
                 "|| '|' || coalesce(c, ''), char(10)) FROM (SELECT * FROM th ORDER BY rowid)"));
    // An empty table makes group_concat return NULL, which Sql gives back as empty text. So the
    // result is an empty list rather than one empty line.
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
  }

  // The centre of a row's tick box, in the list's viewport.
  QPoint TickBox(int row) {
    // Asks the list's own style where it draws the check indicator in the id cell. A click there
    // toggles the tick rather than only selecting the row.
    QStyleOptionViewItem option;
    option.initFrom(List());
    option.rect = List()->visualItemRect(List()->item(row, 0));
    // Without this feature, the style reports no indicator rectangle.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return List()
        ->style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, List())
        .center();
  }
  void ClickTick(int row) {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, TickBox(row));
  }
  // Clicks a row and lets the window copy it into the edit boxes.
  void SelectRow(int row) {
    // Clicks the centre of column 2, away from the tick box in column 0, so selecting a row never
    // toggles its tick.
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                      List()->visualItemRect(List()->item(row, 2)).center());
    QTest::qWait(20);
  }

  // One temporary directory for the whole test object; init replaces the database file inside it
  // before every test.
  QTemporaryDir dir_;
  QString db_;
  std::unique_ptr<RewriteSession> session_;
  std::unique_ptr<QWidget> owner_;
  std::unique_ptr<ReplacementListWindow> window_;
  // Tells cleanup whether the file's immutable bit must be taken off.
  bool immutable_ = false;

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    db_ = dir_.filePath(QStringLiteral("rizevor.mdb"));
    // Removes the file the previous test left, so each test starts from the same three rows.
    QFile::remove(db_);
    WriteDatabase(db_, {});
    AddRow(QStringLiteral("seo"), QStringLiteral("SEO"), QString(), true);
    AddRow(QStringLiteral("优化"), QStringLiteral("网站优化"), QStringLiteral("/tag/1.html"),
           false);
    AddRow(QStringLiteral("甲"), QString(), QString(), true);
    // The session is opened only after the rows are written, so it sees all three.
    Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(db_.toStdString());
    QVERIFY(session.ok());
    session_ = std::move(session).value();
    // A frameless owner at 100, 100 sized 640 x 480; centredOverTheOwner checks the window's
    // position against it.
    owner_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    owner_->setFixedSize(640, 480);
    owner_->move(100, 100);
    owner_->show();
    Open();
  }

  void cleanup() {
    // The window goes first. It is a child of the owner, so destroying the owner first would
    // delete it under its unique_ptr. It also holds the session's cursor, so it goes before the
    // session.
    window_.reset();
    session_.reset();
    owner_.reset();
    // The immutable bit must come off before the mode can be restored. Giving the owner read and
    // write back lets the next init remove the file, and lets the temporary directory be deleted.
    if (immutable_) ClearImmutable(db_);
    immutable_ = false;
    QFile::setPermissions(db_, QFile::ReadOwner | QFile::WriteOwner);
  }

  // Each row gives an object name, the control's geometry inside the window and its text.
  void windowAndControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, QRect place, const QString& text) {
      // The name serves both as the data row's tag and as the object name looked up.
      QTest::newRow(name) << QString::fromUtf8(name) << place << text;
    };
    row("超级列表框1", {7, 3, 392, 168}, QString());
    row("标签1", {7, 179, 88, 24}, QStringLiteral("被替换的内容："));
    row("编辑框_被替换内容", {95, 179, 152, 20}, QString());
    row("标签2", {7, 211, 88, 24}, QStringLiteral("  替换的内容："));
    row("编辑框_替换内容", {95, 211, 152, 20}, QString());
    row("标签3", {7, 243, 88, 24}, QStringLiteral("  添加的连接："));
    row("编辑框_添加连接", {95, 243, 152, 20}, QString());
    row("按钮_全部选中", {255, 179, 64, 24}, QStringLiteral("全部选中"));
    row("按钮_全部去除", {335, 179, 64, 24}, QStringLiteral("全部去除"));
    row("按钮_添加", {255, 211, 64, 24}, QStringLiteral("添加"));
    row("按钮_删除", {335, 211, 64, 24}, QStringLiteral("删除"));
    row("按钮_修改", {255, 243, 64, 24}, QStringLiteral("修改"));
    row("按钮_退出", {335, 243, 64, 24}, QStringLiteral("退出"));
    row("状态条1", {0, 264, 408, 20}, QString());
  }

  void windowAndControls() {
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), place);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      QCOMPARE(label->text(), text);
      // Each label is 14 bytes in GBK. For example, "被替换的内容：" is 7 characters of 2 bytes each, and
      // "  替换的内容：" is 2 spaces plus 6 two-byte characters.
      QCOMPARE(QStringToGbk(label->text()).size(), std::size_t{14});
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      QCOMPARE(button->text(), text);
      // With auto-default off, a button does not become the dialog's default just by taking focus,
      // so Enter in an edit box presses nothing.
      QVERIFY(!button->autoDefault());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), text);
  }

  void windowProperties() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("制作替换窗口"));
    // Equal minimum and maximum sizes keep the window at 408 x 284.
    QCOMPARE(window_->minimumSize(), QSize(408, 284));
    QCOMPARE(window_->maximumSize(), QSize(408, 284));
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window_->parentWidget(), owner_.get());

    QTableWidget* list = List();
    QCOMPARE(list->columnCount(), 4);
    const QStringList titles = {QStringLiteral("编号"), QStringLiteral("被替换的内容"),
                                QStringLiteral("替换的内容"), QStringLiteral("添加的连接")};
    const int widths[] = {60, 100, 100, 100};
    for (int column = 0; column < 4; ++column) {
      QCOMPARE(list->horizontalHeaderItem(column)->text(), titles[column]);
      QCOMPARE(list->columnWidth(column), widths[column]);
    }
    // Unclickable headers and no sorting keep the list in rowid order, which every Rows() ==
    // Table() comparison depends on.
    QVERIFY(!list->horizontalHeader()->sectionsClickable());
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(list->showGrid());
    // No row is selected on opening, so 修改 and 删除 fail until the user clicks one.
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(StatusText(), QString());
    // Double-clicking a cell edits nothing.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(0, 1)).center());
    QCOMPARE(list->item(0, 1)->text(), QStringLiteral("seo"));
    QVERIFY(list->indexWidget(list->model()->index(0, 1)) == nullptr);
  }

  // Over a main window at 100, 100 sized 640 x 480: 214, 178; the status part spans the
  // status bar.
  void centredOverTheOwner() {
    // The position is set when the window opens, so the owner's move only shows after Reopen.
    QCOMPARE(window_->pos(), QPoint(214, 178));
    owner_->move(300, 20);
    Reopen();
    QCOMPARE(window_->pos(), QPoint(414, 98));
    auto* part = Control<QStatusBar>("状态条1")->findChild<QLabel*>();
    QVERIFY2(part->width() > 390, qPrintable(QString::number(part->width())));
  }

  void fillShowsTheTable() {
    // An explicit id of 12 leaves a gap after 3. This shows that the list displays stored ids, not
    // row numbers. The NULL c is shown as empty text.
    Sql(db_, QStringLiteral("INSERT INTO th (id, a, b, c, d) VALUES (12, 'x', 'y', NULL, 0)"));
    Reopen();
    QCOMPARE(Rows(), (QStringList{QStringLiteral("1 1|seo|SEO|"),
                                  QStringLiteral("2 0|优化|网站优化|/tag/1.html"),
                                  QStringLiteral("3 1|甲||"), QStringLiteral("12 0|x|y|")}));
    QCOMPARE(Rows(), Table());
  }

  void unreadableTableShowsTheReasonAndAnEmptyList() {
    // The window is closed before the rename, so the next window's first read of th fails.
    window_.reset();
    Sql(db_, QStringLiteral("ALTER TABLE th RENAME TO th_away"));
    // Made before Open, because the error box shows while the window is being built and blocks
    // until it is closed.
    MessageCatcher catcher;
    Open();
    QCOMPARE(catcher.title, QStringLiteral("错误"));
    QCOMPARE(catcher.text, db_ + QStringLiteral(": table th: no such table: th"));
    QCOMPARE(List()->rowCount(), 0);
    // With the table still missing, 添加 reports failure and the list stays empty.
    SetEdits(QStringLiteral("a"), QStringLiteral("b"), QString());
    Click("按钮_添加");
    QCOMPARE(StatusText(), QStringLiteral("添加数据失败"));
    QCOMPARE(List()->rowCount(), 0);
  }

  void focusedRowIsCopiedIntoTheEditBoxes() {
    // Row 1 is the record with id 2, which starts unticked.
    SelectRow(1);
    QTRY_COMPARE(EditTexts(), (QStringList{QStringLiteral("优化"), QStringLiteral("网站优化"),
                                           QStringLiteral("/tag/1.html")}));
    // A tick change of the focused row by the space bar copies nothing.
    SetEdits(QStringLiteral("typed"), QString(), QString());
    // Space toggles the focused row from unticked to ticked. The change reaches the table at once,
    // but the edit boxes keep what was typed.
    QTest::keyClick(List(), Qt::Key_Space);
    // A fixed wait, because the check is that nothing changes; a QTRY check could not wait for an
    // absence.
    QTest::qWait(50);
    QCOMPARE(List()->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(Table()[1], QStringLiteral("2 1|优化|网站优化|/tag/1.html"));
    QCOMPARE(EditTexts(), (QStringList{QStringLiteral("typed"), QString(), QString()}));
    // The arrow keys move the focus, and the boxes follow.
    QTest::keyClick(List(), Qt::Key_Down);
    QTRY_COMPARE(EditTexts(), (QStringList{QStringLiteral("甲"), QString(), QString()}));
  }

  // Each way the user changes a tick is stored at once, also right after opening, while
  // the cursor stands at the end of the table; reopening shows the same ticks.
  void userTickChangesAreStored() {
    // Row 0 starts ticked, so one click stores d = 0.
    ClickTick(0);
    QCOMPARE(List()->item(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(Table()[0], QStringLiteral("1 0|seo|SEO|"));
    ClickTick(1);
    QCOMPARE(Table()[1], QStringLiteral("2 1|优化|网站优化|/tag/1.html"));
    // A double click toggles twice; what is stored is what is shown.
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, TickBox(2));
    QCOMPARE(Rows(), Table());
    // A right click on the box stores the tick as shown, even when the table was changed
    // behind the window's back.
    Sql(db_, QStringLiteral("UPDATE th SET d = 0 WHERE id = 2"));
    QTest::mouseClick(List()->viewport(), Qt::RightButton, {}, TickBox(1));
    QCOMPARE(Table()[1], QStringLiteral("2 1|优化|网站优化|/tag/1.html"));
    const QStringList shown = Rows();
    // Reopening reads the file again, so equal rows prove the ticks were really stored.
    Reopen();
    QCOMPARE(Rows(), shown);
    QCOMPARE(Rows(), Table());
  }

  // Ticks set by the program store nothing: tick all writes each record once.
  void programTicksStoreNothing() {
    // The trigger counts every UPDATE on th, including those made through the session's
    // connection.
    Sql(db_, QStringLiteral("CREATE TABLE writes (n INTEGER)"));
    Sql(db_, QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON th BEGIN INSERT INTO writes "
                            "VALUES (1); END"));
    // Reopening fills the list with the trigger in place, and the count of 0 shows that filling
    // writes nothing.
    Reopen();
    QCOMPARE(Sql(db_, QStringLiteral("SELECT count(*) FROM writes")), QStringLiteral("0"));
    Click("按钮_全部选中");
    // Three records give three writes, even though rows 1 and 3 were already ticked. Setting the
    // items' ticks adds no further writes.
    QCOMPARE(Sql(db_, QStringLiteral("SELECT count(*) FROM writes")), QStringLiteral("3"));
  }

  void addAppendsATickedRow() {
    // The new record takes id 4, after 3. After 添加, the boxes keep their texts.
    SetEdits(QStringLiteral("SEO优化"), QStringLiteral("b"), QStringLiteral("/c"));
    Click("按钮_添加");
    QCOMPARE(StatusText(), QStringLiteral("添加数据成功"));
    QCOMPARE(Rows().last(), QStringLiteral("4 1|SEO优化|b|/c"));
    QCOMPARE(EditTexts(),
             (QStringList{QStringLiteral("SEO优化"), QStringLiteral("b"), QStringLiteral("/c")}));
    // Only the find box filled: a record without the other values, enabled.
    SetEdits(QStringLiteral("乙"), QString(), QString());
    Click("按钮_添加");
    QCOMPARE(StatusText(), QStringLiteral("添加数据成功"));
    QCOMPARE(Rows().last(), QStringLiteral("5 1|乙||"));
    // quote() shows that the empty boxes were stored as NULL, not '', and that d is 1.
    QCOMPARE(Sql(db_, QStringLiteral("SELECT quote(b) || quote(c) || d FROM th WHERE id = 5")),
             QStringLiteral("NULLNULL1"));
    QCOMPARE(Rows(), Table());
  }

  // A row without a find text, or with one that another row has, is refused by 添加 and
  // 修改 and stores nothing; changing a row and keeping its own find text is fine.
  void emptyAndDuplicateFindTextsAreRefused_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("status");
    QTest::newRow("add empty") << QStringLiteral("按钮_添加") << QString()
                               << QStringLiteral("查找内容不能为空");
    QTest::newRow("add duplicate") << QStringLiteral("按钮_添加") << QStringLiteral("seo")
                                   << QStringLiteral("已有查找“seo”的行");
    QTest::newRow("change empty") << QStringLiteral("按钮_修改") << QString()
                                  << QStringLiteral("查找内容不能为空");
    QTest::newRow("change to another row's") << QStringLiteral("按钮_修改") << QStringLiteral("甲")
                                             << QStringLiteral("已有查找“甲”的行");
  }

  void emptyAndDuplicateFindTextsAreRefused() {
    QFETCH(QString, button);
    QFETCH(QString, find);
    QFETCH(QString, status);
    // Taken before anything is done, so a refused action must leave both the table and the list
    // exactly as they were.
    const QStringList before = Table();
    // Selects 优化 (id 2), so that 修改 has a target; the last data row then tries to take row 3's
    // find text, 甲.
    SelectRow(1);
    SetEdits(find, QStringLiteral("x"), QString());
    QTest::mouseClick(window_->findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(StatusText(), status);
    QCOMPARE(Table(), before);
    QCOMPARE(Rows(), before);
    // Keeping the selected row's own text, 优化, succeeds, so the duplicate check skips the row
    // being changed.
    SetEdits(QStringLiteral("优化"), QStringLiteral("x"), QString());
    Click("按钮_修改");
    QCOMPARE(StatusText(), QStringLiteral("修改数据成功"));
  }

  // 删除 names the row it asks about; "否" keeps it.
  void deleteAsksFirst() {
    const QStringList before = Table();
    SelectRow(1);
    {
      // Kept in an inner block, so its polling ends before the checks that follow.
      QuestionAnswerer answer(false);
      Click("按钮_删除");
      QCOMPARE(answer.text, QStringLiteral("删除查找“优化”的这一行？"));
    }
    QCOMPARE(Table(), before);
    QCOMPARE(Rows(), before);
  }

  void changeAndDeleteNeedASelectedRow() {
    const QStringList before = Table();
    // Filled boxes are not enough without a selection. 删除 must fail without asking, because
    // nothing here would answer a question box and the click would never return.
    SetEdits(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
    Click("按钮_修改");
    QCOMPARE(StatusText(), QStringLiteral("修改数据失败"));
    Click("按钮_删除");
    QCOMPARE(StatusText(), QStringLiteral("删除数据失败"));
    QCOMPARE(Table(), before);
    QCOMPARE(Rows(), before);
  }

  void changeKeepsTheTick() {
    SelectRow(1);
    // The replacement box is left empty and is stored as empty. Unlike 添加, 修改 keeps the row's
    // unticked state.
    SetEdits(QStringLiteral("优化"), QString(), QStringLiteral("/new"));
    Click("按钮_修改");
    QCOMPARE(StatusText(), QStringLiteral("修改数据成功"));
    QCOMPARE(Rows()[1], QStringLiteral("2 0|优化||/new"));
    QCOMPARE(Rows(), Table());
  }

  void deleteKeepsTheEditBoxes() {
    SelectRow(1);
    ClickDelete();
    QCOMPARE(StatusText(), QStringLiteral("删除数据成功"));
    QCOMPARE(EditTexts(), (QStringList{QStringLiteral("优化"), QStringLiteral("网站优化"),
                                       QStringLiteral("/tag/1.html")}));
    // Ids 1 and 3 remain unchanged; deleting does not renumber the rows.
    QCOMPARE(Rows(), (QStringList{QStringLiteral("1 1|seo|SEO|"), QStringLiteral("3 1|甲||")}));
    QCOMPARE(Rows(), Table());
    // Nothing is selected any more.
    Click("按钮_修改");
    QCOMPARE(StatusText(), QStringLiteral("修改数据失败"));
  }

  void tickAllAfterAddAndAfterDelete() {
    // Adds 乙 as id 4, which starts ticked.
    SetEdits(QStringLiteral("乙"), QString(), QString());
    Click("按钮_添加");
    Click("按钮_全部去除");
    QCOMPARE(Rows(), Table());
    // Every line reads "id d|…", so " 1|" finds any record still ticked; none may be.
    QCOMPARE(Table().filter(QStringLiteral(" 1|")), QStringList());
    // Deletes id 1, so tick all then covers ids 2, 3 and 4.
    SelectRow(0);
    ClickDelete();
    Click("按钮_全部选中");
    QCOMPARE(Rows(), (QStringList{QStringLiteral("2 1|优化|网站优化|/tag/1.html"),
                                  QStringLiteral("3 1|甲||"), QStringLiteral("4 1|乙||")}));
    QCOMPARE(Rows(), Table());
    Reopen();
    QCOMPARE(Rows(), Table());
  }

  void readOnlyDatabaseFileChangesNothing() {
    // Both the window and the session are closed, so the session can be opened again on the file
    // once it is read-only.
    window_.reset();
    session_.reset();
    // QSKIP when neither the mode nor the immutable bit can stop writes; cleanup takes the bit off
    // if it was set.
    if (!MakeReadOnly(db_, immutable_)) QSKIP("cannot make a file read-only here");
    Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(db_.toStdString());
    QVERIFY(session.ok());
    session_ = std::move(session).value();
    Open();
    const QStringList before = Table();
    QCOMPARE(Rows(), before);

    SetEdits(QStringLiteral("new"), QString(), QString());
    Click("按钮_添加");
    QCOMPARE(StatusText(), QStringLiteral("添加数据失败"));
    SelectRow(0);
    SetEdits(QStringLiteral("changed"), QString(), QString());
    Click("按钮_修改");
    QCOMPARE(StatusText(), QStringLiteral("修改数据失败"));
    // The status part's tooltip carries the error text, which names the database as readonly.
    QVERIFY(Control<QStatusBar>("状态条1")->findChild<QLabel*>()->toolTip().contains(
        QStringLiteral("readonly")));
    SelectRow(1);
    ClickDelete();
    QCOMPARE(StatusText(), QStringLiteral("删除数据失败"));
    // The tick cannot be stored, so the shown tick returns to its earlier state. QTRY waits until
    // row 2 shows ticked again.
    ClickTick(2);  // put back
    QTRY_COMPARE(List()->item(2, 0)->checkState(), Qt::Checked);
    Click("按钮_全部选中");
    Click("按钮_全部去除");
    // Tick all and untick all fail as well, leaving both the list and the table as they were
    // before.
    QCOMPARE(Rows(), before);
    QCOMPARE(Table(), before);
    // The boxes hold what the user put there last: the row clicked before 删除.
    QCOMPARE(EditTexts(), (QStringList{QStringLiteral("优化"), QStringLiteral("网站优化"),
                                       QStringLiteral("/tag/1.html")}));
  }

  // A record that another program deleted after the window read the table: each action on
  // it fails, and the list shows the table as it is.
  void recordDeletedBehindTheWindowsBack_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("change") << QStringLiteral("按钮_修改") << QStringLiteral("修改数据失败");
    QTest::newRow("delete") << QStringLiteral("按钮_删除") << QStringLiteral("删除数据失败");
    // An empty action means clicking the tick box instead of a button; an empty message means the
    // status line stays empty.
    QTest::newRow("tick") << QString() << QString();
    QTest::newRow("tick all") << QStringLiteral("按钮_全部去除") << QString();
  }

  void recordDeletedBehindTheWindowsBack() {
    QFETCH(QString, action);
    QFETCH(QString, message);
    // The row is selected first and then deleted through another connection, so the window still
    // shows it.
    SelectRow(1);
    Sql(db_, QStringLiteral("DELETE FROM th WHERE id = 2"));
    if (action.isEmpty()) {
      ClickTick(1);
    } else {
      // Also made for 修改 and 全部去除, which ask nothing. It keeps polling until the block ends and
      // then goes.
      QuestionAnswerer answer(true);  // 删除 asks first
      QTest::mouseClick(window_->findChild<QPushButton*>(action), Qt::LeftButton);
    }
    QCOMPARE(StatusText(), message);
    // After the failed action, the list is read again. QTRY retries until it matches the table,
    // which now has only ids 1 and 3.
    QTRY_COMPARE(Rows(), Table());
    QCOMPARE(Table().size(), 2);
    // Tick all stops at the vanished record: the record before it is stored, the record
    // after it keeps its flag.
    if (action == QStringLiteral("按钮_全部去除")) {
      QCOMPARE(Table(), (QStringList{QStringLiteral("1 0|seo|SEO|"), QStringLiteral("3 1|甲||")}));
    }
  }

  void escapeAndTheQuitButtonClose() {
    // Escape is tried on the window itself and again with focus in an edit box, and then 退出 is
    // clicked. A hidden window cannot be closed again, so each try reopens it.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QVERIFY(!window_->isVisible());
    Reopen();
    Edit(0)->setFocus();
    QTest::keyClick(Edit(0), Qt::Key_Escape);
    QVERIFY(!window_->isVisible());
    Reopen();
    Click("按钮_退出");
    QVERIFY(!window_->isVisible());
  }
};

// The pass and the window through the main window's buttons, on the real editor pane.
class ReplacementButtonsTest : public QObject {
  Q_OBJECT

 private:
  // Controls of the main window, looked up by object name.
  template <typename T>
  T* Control(const char* name) {
    return FindControl<T>(*window_, name);
  }
  // The database sits in the program directory the main window was given, so the window's session
  // reads this file.
  QString Db() { return program_dir_.filePath(QStringLiteral("rizevor.mdb")); }
  // Puts the article into the editor as GBK, presses 替换内容 and reads the editor back. value()
  // expects the read to succeed.
  GbkText ApplyTo(const QString& article) {
    window_->Bridge().SetEditorHtml(Gbk(article.toStdString()));
    QTest::mouseClick(Control<PictureButton>("按钮_替换内容"), Qt::LeftButton);
    return window_->Bridge().GetEditorHtml().value();
  }

  QTemporaryDir program_dir_;
  std::unique_ptr<MainWindow> window_;

 private slots:
  // All tests share one main window and one database, in order. A test that changes the table,
  // like insertedLinkDoesNotNavigate or the unreadable-table test, puts it back before it ends.
  void initTestCase() {
    QVERIFY(program_dir_.isValid());
    QVERIFY(QDir(program_dir_.path()).mkdir(QStringLiteral("HTMLedit")));
    // The editor page is copied from the build's output directory, given by QINGHE_BIN_DIR, into
    // an HTMLedit folder of the program directory.
    QVERIFY(QFile::copy(
        qEnvironmentVariable("QINGHE_BIN_DIR") + QStringLiteral("/HTMLedit/HtmlEdit.htm"),
        program_dir_.filePath(QStringLiteral("HTMLedit/HtmlEdit.htm"))));
    WriteDatabase(Db(), {});
    // 优化 gets a link, seo has none, and 关闭 is unticked, so the pass must leave 关闭 alone.
    Sql(Db(), QStringLiteral("INSERT INTO th (a, b, c, d) VALUES ('优化', '网站优化', "
                             "'http://127.0.0.1:9/tag', 1), ('seo', 'SEO', NULL, 1), "
                             "('关闭', 'x', NULL, 0)"));
    InstallShellHooks();
    window_ = std::make_unique<MainWindow>(program_dir_.path());
    // The spy is made before RunCreatedSequence starts loading, so the load's end cannot be
    // missed; the web engine gets up to 30 s.
    QSignalSpy loaded(window_->EditorPane().page(), &QWebEnginePage::loadFinished);
    QVERIFY(window_->RunCreatedSequence().ok());
    window_->show();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
  }

  void cleanupTestCase() { window_.reset(); }

  void passChangesTheEditorsArticleOnlyAndShowsIt() {
    auto* tabs = Control<QTabWidget>("高级选择夹1");
    // Run once with each tab current, to show that the pass brings the editor tab back to the
    // front either way.
    for (const int tab : {0, 1}) {
      tabs->setCurrentIndex(tab);
      // Seo becomes SEO, 优化 becomes the linked 网站优化, and 关闭 stays, since its row is unticked. That
      // makes the 2 changes counted below.
      QCOMPARE(
          ApplyTo(QStringLiteral("<p>Seo优化，关闭</p>")),
          Gbk("<p>SEO<a href=\"http://127.0.0.1:9/tag\" target=\"_blank\">网站优化</a>，关闭</p>"));
      // The editor comes to the front, to show what changed.
      QCOMPARE(tabs->currentIndex(), 0);
      QVERIFY(!window_->IsBusy());
    }
    auto* figures = Control<QLabel>("标签_改动");
    QVERIFY(figures->isVisible());
    QCOMPARE(figures->text(), QStringLiteral("替换内容：替换 2 处"));
    // A second run changes nothing more and says so.
    const GbkText once = window_->Bridge().GetEditorHtml().value();
    QTest::mouseClick(Control<PictureButton>("按钮_替换内容"), Qt::LeftButton);
    QCOMPARE(window_->Bridge().GetEditorHtml().value(), once);
    QCOMPARE(figures->text(), QStringLiteral("替换内容：替换 0 处"));
    // Nothing inside a tag, a comment, a style or an existing link.
    const QString markup = QStringLiteral(
        "<p title=\"seo 优化\"><!-- seo --><a href=\"http://127.0.0.1:9/seo\">seo</a></p>"
        "<style>.seo { color: red; }</style>");
    QCOMPARE(ApplyTo(markup), Gbk(markup.toStdString()));
  }

  // The inserted link is inert in the editor pane: a click on it goes nowhere.
  void insertedLinkDoesNotNavigate() {
    // A local server on a free port stands in for the link's target; any navigation would show up
    // as a connection.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QSignalSpy requests(&server, &QTcpServer::newConnection);
    Sql(Db(), QStringLiteral("UPDATE th SET c = 'http://127.0.0.1:%1/away' WHERE a = '优化'")
                  .arg(server.serverPort()));
    ApplyTo(QStringLiteral("<p>优化</p>"));
    QWebEnginePage& editor = *window_->EditorPane().page();
    bool done = false;
    // The editor's document is inside frames[0]. Running in the application world keeps the script
    // apart from the page's own scripts.
    editor.runJavaScript(QStringLiteral("frames[0].document.querySelector('a').click(); true"),
                         QWebEngineScript::ApplicationWorld, [&](const QVariant&) { done = true; });
    QTRY_VERIFY(done);
    // A fixed wait, because the check is that no request arrives.
    QTest::qWait(500);
    QCOMPARE(requests.count(), 0);
    QCOMPARE(window_->EditorPane().title(), QStringLiteral("文章编辑区"));
    // Restores the first link for the tests that follow, which share this database.
    Sql(Db(), QStringLiteral("UPDATE th SET c = 'http://127.0.0.1:9/tag' WHERE a = '优化'"));
  }

  void unreadableListShowsTheReasonAndKeepsTheArticle() {
    Sql(Db(), QStringLiteral("ALTER TABLE th RENAME TO th_away"));
    // Made before ApplyTo, because the error box shows during the pass and blocks it.
    MessageCatcher catcher;
    const GbkText article = ApplyTo(QStringLiteral("<p>优化</p>"));
    // Renamed back at once, so that a failed check below does not leave the later tests without
    // th.
    Sql(Db(), QStringLiteral("ALTER TABLE th_away RENAME TO th"));
    QCOMPARE(catcher.title, QStringLiteral("错误"));
    QCOMPARE(catcher.text, Db() + QStringLiteral(": table th: no such table: th"));
    QCOMPARE(article, Gbk("<p>优化</p>"));
    QVERIFY(!window_->IsBusy());
  }

  // The list window opens modal over the main window, which takes no input until it
  // closes; what it stores applies to the next pass.
  void listWindowIsModalOverTheMainWindow() {
    // The position of 100, 100 makes the modal list land at 214, 178, as over the owner in the
    // other test class.
    window_->move(100, 100);
    bool checked = false;
    // A zero-time shot runs inside the modal list's own event loop once the click below has opened
    // it. A failing QVERIFY or QCOMPARE returns only from this lambda, which leaves `checked`
    // false, and the outer check fails.
    QTimer::singleShot(0, this, [&] {
      auto* list = qobject_cast<ReplacementListWindow*>(QApplication::activeModalWidget());
      QVERIFY(list != nullptr);
      QCOMPARE(list->parentWidget(), window_.get());
      QCOMPARE(list->pos(), QPoint(214, 178));
      QVERIFY(window_->IsBusy());
      auto* table = list->findChild<QTableWidget*>(QStringLiteral("超级列表框1"));
      QCOMPARE(table->rowCount(), 3);
      // Unticks all three rows; the pass at the end shows that this was stored.
      list->findChild<QPushButton*>(QStringLiteral("按钮_全部去除"))->click();
      // A second opening and the pass are refused meanwhile.
      window_->OpenReplacementList();
      window_->ApplyLinkReplacements();
      QCOMPARE(QApplication::activeModalWidget(), list);
      QTest::keyClick(list, Qt::Key_Escape);
      checked = true;
    });
    QTest::mouseClick(Control<PictureButton>("按钮_制作替换"), Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY(!window_->IsBusy());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // With every row unticked, the pass changes nothing.
    QCOMPARE(ApplyTo(QStringLiteral("<p>优化seo</p>")), Gbk("<p>优化seo</p>"));
  }

  // Characters that code page 936 cannot write, typed into the list window: stored as
  // themselves, shown again, and put by the pass into a UTF-8 article, whose saved file has
  // them.
  void otherCharactersOfTheListReachTheFile_data() { AddOtherCharacterRows(); }

  void otherCharactersOfTheListReachTheFile() {
    QFETCH(QString, character);
    QFETCH(bool, through_panes);
    // Each text ends in the data row's character, so the find, replacement and link texts all
    // carry it.
    const QStringList typed = {QStringLiteral("甲") + character, QStringLiteral("乙") + character,
                               QStringLiteral("/") + character};
    // Opens the list window; adds a row of `typed` when asked; gives the last row's texts.
    const auto list = [&](bool add) {
      QStringList shown;
      // Runs inside the modal window's loop. The click below returns only after Escape closes the
      // window, so `shown` is filled by the time it is returned.
      QTimer::singleShot(0, this, [&] {
        auto* window = qobject_cast<ReplacementListWindow*>(QApplication::activeModalWidget());
        QVERIFY(window != nullptr);
        if (add) {
          const char* const edits[] = {"编辑框_被替换内容", "编辑框_替换内容", "编辑框_添加连接"};
          for (int i = 0; i < 3; ++i) {
            window->findChild<QLineEdit*>(QString::fromUtf8(edits[i]))->setText(typed[i]);
          }
          window->findChild<QPushButton*>(QStringLiteral("按钮_添加"))->click();
        }
        auto* table = window->findChild<QTableWidget*>(QStringLiteral("超级列表框1"));
        // The last row is the one just added, since rows appear in rowid order.
        const int last = table->rowCount() - 1;
        for (int column = 1; column <= 3; ++column) shown << table->item(last, column)->text();
        QTest::keyClick(window, Qt::Key_Escape);
      });
      QTest::mouseClick(Control<PictureButton>("按钮_制作替换"), Qt::LeftButton);
      return shown;
    };
    QCOMPARE(list(true), typed);
    // The newest record by rowid holds the three texts as typed.
    QCOMPARE(Sql(Db(), QStringLiteral("SELECT a || '|' || b || '|' || c FROM th "
                                      "ORDER BY rowid DESC LIMIT 1")),
             typed.join(QLatin1Char('|')));
    // Opening again without adding reads the stored texts back.
    QCOMPARE(list(false), typed);
    if (!through_panes) return;

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("article.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The article is written as UTF-8; its find text is typed[0], followed by 丙, which no row
    // finds.
    file.write(QStringLiteral("<p>%1丙</p>").arg(typed[0]).toUtf8());
    file.close();
    // The chooser's dialog is replaced, so 打开网页 gets `path` without showing a file dialog.
    window_->Pages().Chooser().SetDialog(
        [&](QWidget*, const FileDialogRequest&) { return std::optional<QString>(path); });
    const UnsavedWorkDiscarder discarder;  // the earlier tests' article goes
    QTest::mouseClick(Control<PictureButton>("按钮_打开网页"), Qt::LeftButton);
    QTest::mouseClick(Control<PictureButton>("按钮_替换内容"), Qt::LeftButton);
    QTest::mouseClick(Control<PictureButton>("按钮_保存网页"), Qt::LeftButton);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved UTF-8 file holds the link made from the new row: typed[2] as the address and
    // typed[1] as the text.
    QCOMPARE(
        QString::fromUtf8(file.readAll()),
        QStringLiteral("<p><a href=\"%1\" target=\"_blank\">%2</a>丙</p>").arg(typed[2], typed[1]));
  }
};

}  // namespace qinghe

int main(int argc, char** argv) {
  // The attribute must be set before the QApplication is built, because the web engine views need
  // shared OpenGL contexts.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  qinghe::ReplacementListTest list_test;
  // Both test objects run in one application. OR-ing their failure counts gives a nonzero status
  // if either fails; for example, 2 | 1 gives 3.
  int status = QTest::qExec(&list_test, argc, argv);
  qinghe::ReplacementButtonsTest buttons_test;
  status |= QTest::qExec(&buttons_test, argc, argv);
  return status;
}

#include "replacement_list_test.moc"
