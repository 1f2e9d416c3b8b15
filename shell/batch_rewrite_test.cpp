// 批量改写 in the main window, on real folders of articles; the folders are chosen by the
// test in place of the user.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "shell/app.h"
#include "shell/batch_dialog.h"
#include "shell/main_window.h"
#include "store/database_file.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/window_test_util.h"

namespace qinghe {
namespace {

// One main window, created in initTestCase, serves every test. init empties the articles and
// output folders before each test.
class BatchRewriteTest : public QObject {
  Q_OBJECT

 private:
  // Parent folders are created first, so names such as "sub/c.htm" work. The result is empty when
  // the file cannot be opened or is written short.
  QString Put(const QString& name, const QByteArray& bytes) {
    const QString path = articles_.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    // "(missing)" makes a comparison fail with a readable value instead of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
  }
  // The action is found by its text in 设置菜单; nullptr when it is absent, which initTestCase checks.
  QAction* BatchAction() {
    for (QAction* action : FindControl<QMenu>(*window_, "设置菜单")->actions()) {
      if (action->text() == QStringLiteral("批量改写…")) return action;
    }
    return nullptr;
  }

  // Chooses `folders` for the next batch, starts it from the settings menu, runs `during`
  // once its dialog is shown, waits for its end and closes it; returns the summary.
  QString RunBatch(const BatchFolders& folders,
                   const std::function<void(BatchRewriteDialog&)>& during = {}) {
    // The user's folder dialog is replaced by a function that returns `folders` at once.
    window_->SetBatchFolderDialog([folders](QWidget*) { return folders; });
    QString summary;
    bool seen = false;
    // The timer can only find the dialog while trigger's modal loop runs. When no batch dialog is
    // open, `seen` stays false. A QVERIFY or QCOMPARE that fails here leaves only this lambda.
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<BatchRewriteDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      if (during) during(*dialog);
      // The window stays drawn while the batch runs: its events are handled.
      QVERIFY(window_->isVisible());
      // qWaitFor handles events while it waits, so the queued FileDone and Ended calls run. It
      // waits at most 60 s.
      if (QTest::qWaitFor([dialog] { return dialog->Finished(); }, 60000)) {
        summary = dialog->Summary();
        auto* button = FindControl<QPushButton>(*dialog, "批量改写_按钮");
        QCOMPARE(button->text(), QStringLiteral("关闭"));
        // The dialog has finished, so this click goes through reject and closes it.
        QTest::mouseClick(button, Qt::LeftButton);
      }
      if (dialog->isVisible()) dialog->done(QDialog::Rejected);  // never leave the test hanging
    });
    BatchAction()->trigger();
    // When trigger returns without a dialog having been seen, the empty summary makes the caller's
    // checks fail.
    if (!seen) qWarning("no batch dialog was shown");
    return summary;
  }

  QTemporaryDir program_dir_;
  QTemporaryDir work_;
  QDir articles_;
  std::unique_ptr<MainWindow> window_;

 private slots:
  void initTestCase() {
    QVERIFY(program_dir_.isValid() && work_.isValid());
    // QINGHE_BIN_DIR names the build's folder; the editor page is copied from its HTMLedit
    // subfolder into the program folder.
    const QString bin = qEnvironmentVariable("QINGHE_BIN_DIR");
    QVERIFY(QDir(program_dir_.path()).mkdir(QStringLiteral("HTMLedit")));
    QVERIFY(QFile::copy(bin + QStringLiteral("/HTMLedit/HtmlEdit.htm"),
                        program_dir_.filePath(QStringLiteral("HTMLedit/HtmlEdit.htm"))));
    // The two pairs 美丽→漂亮 and 快乐→高兴 are the only replacements the tests below expect.
    WriteDatabase(program_dir_.filePath(QString::fromLatin1(kDatabaseFileName)),
                  {{QStringLiteral("美丽"), QStringLiteral("漂亮")},
                   {QStringLiteral("快乐"), QStringLiteral("高兴")}});
    InstallShellHooks();
    // The online settings point at the local host and check_at_start is off, so start-up asks no
    // other server.
    OnlineSettings offline;
    offline.update_host = "127.0.0.1:9";
    offline.help_url = "http://127.0.0.1:9/help";
    offline.check_at_start = false;
    window_ = std::make_unique<MainWindow>(program_dir_.path(), offline);
    // The spy is made before the created sequence, so the editor page's first load is counted; the
    // test waits up to 30 s for it.
    QSignalSpy loaded(window_->EditorPane().page(), &QWebEnginePage::loadFinished);
    QVERIFY(window_->RunCreatedSequence().ok());
    window_->show();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
    QVERIFY(BatchAction() != nullptr);
  }

  void cleanupTestCase() { window_.reset(); }

  void init() {
    // `out` is removed too, so no output from an earlier test can pass a check.
    articles_ = QDir(work_.filePath(QStringLiteral("articles")));
    QDir(articles_.path()).removeRecursively();
    QDir(work_.filePath(QStringLiteral("out"))).removeRecursively();
    QVERIFY(articles_.mkpath(QStringLiteral(".")));
  }

  // Every article file in its own encoding, a file that fails with its reason, subfolders only
  // when asked for, and the options of the window at the start.
  void rewritesAFolder() {
    // Each input is in its own encoding: a.html in UTF-8, b.txt in GBK. sub/c.htm lies in a
    // subfolder. bad.html is given 8 bytes explicitly so that its NUL byte is kept.
    Put(QStringLiteral("a.html"), QStringLiteral("<p>美丽的花</p>").toUtf8());
    Put(QStringLiteral("b.txt"), QByteArray::fromStdString(Gbk("<p>快乐的鱼</p>")));
    Put(QStringLiteral("sub/c.htm"), QStringLiteral("<p>美丽</p>").toUtf8());
    const QString bad = Put(QStringLiteral("bad.html"), QByteArray("<p>\0</p>", 8));
    const QString out = work_.filePath(QStringLiteral("out"));

    // Without subfolders, a, b and bad make 3 files. Two are rewritten and bad fails. 美丽 and 快乐
    // give 2 replacements.
    QString summary = RunBatch({articles_.path(), out, false});
    QCOMPARE(Read(out + QStringLiteral("/a.html")), QStringLiteral("<p>漂亮的花</p>").toUtf8());
    QCOMPARE(Read(out + QStringLiteral("/b.txt")),
             QByteArray::fromStdString(Gbk("<p>高兴的鱼</p>")));
    QVERIFY(!QFile::exists(out + QStringLiteral("/sub/c.htm")));
    QVERIFY2(summary.contains(QStringLiteral("共 3 个文件，改写了 2 个，失败 1 个")),
             qPrintable(summary));
    QVERIFY2(summary.contains(QStringLiteral("替换共 2 处")), qPrintable(summary));
    QVERIFY2(summary.contains(bad + QStringLiteral(": ")), qPrintable(summary));

    // 生成繁体 ticked and 包含子文件夹 chosen: the next batch follows both.
    FindControl<QCheckBox>(*window_, "选择框_生成繁体")->setChecked(true);
    // With subfolders, c.htm makes 4 files. b.txt is written again in traditional characters and
    // still in GBK. The box is unticked afterwards, so later tests use the window's defaults.
    summary = RunBatch({articles_.path(), out, true});
    FindControl<QCheckBox>(*window_, "选择框_生成繁体")->setChecked(false);
    QCOMPARE(Read(out + QStringLiteral("/b.txt")),
             QByteArray::fromStdString(Gbk("<p>高興的魚</p>")));
    QCOMPARE(Read(out + QStringLiteral("/sub/c.htm")), QStringLiteral("<p>漂亮</p>").toUtf8());
    QVERIFY2(summary.contains(QStringLiteral("共 4 个文件，改写了 3 个，失败 1 个")),
             qPrintable(summary));
    QVERIFY(!window_->IsBusy());
  }

  // 取消 while the batch runs: the files in hand complete, the others are not taken.
  void cancelStopsTheBatch() {
    // 600 files keep the batch running when the click arrives, which comes right after the dialog
    // is shown.
    for (int i = 0; i < 600; ++i) {
      Put(QStringLiteral("a%1.html").arg(i), QStringLiteral("<p>美丽的花</p>").toUtf8());
    }
    const QString out = work_.filePath(QStringLiteral("out"));
    const QString summary = RunBatch({articles_.path(), out, false}, [](BatchRewriteDialog& d) {
      QTest::mouseClick(FindControl<QPushButton>(d, "批量改写_按钮"), Qt::LeftButton);
    });
    QVERIFY2(summary.startsWith(QStringLiteral("已取消：共 600 个文件")), qPrintable(summary));
    const QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // Fewer than 600 outputs show that files were left untaken. Each one written holds the whole
    // rewrite.
    QVERIFY(written.size() < 600);
    for (const QString& name : written) {
      QCOMPARE(Read(out + QLatin1Char('/') + name), QStringLiteral("<p>漂亮的花</p>").toUtf8());
    }
  }

  // The folder of articles itself is refused as the output folder; nothing is written.
  void theArticlesFolderIsNoOutputFolder() {
    const QString article = Put(QStringLiteral("a.html"), QStringLiteral("<p>美丽</p>").toUtf8());
    window_->SetBatchFolderDialog([this](QWidget*) {
      return BatchFolders{articles_.path(), articles_.path(), false};
    });
    QString text;
    // The message box is modal and trigger does not return while it is open, so a 20 ms timer
    // finds and accepts it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      box->accept();
      poll.stop();
    });
    poll.start(20);
    BatchAction()->trigger();
    QTRY_VERIFY(!text.isEmpty());
    QVERIFY2(text.contains(QStringLiteral("输出文件夹不能是文章文件夹")), qPrintable(text));
    QCOMPARE(Read(article), QStringLiteral("<p>美丽</p>").toUtf8());
    // Only a.html remains in the folder: nothing was written beside it.
    QCOMPARE(articles_.entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void placeOfTheOutputFolder_data() {
    QTest::addColumn<QString>("articles");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("place");
    // These paths are compared as strings once cleaned. "/a/c/../b" and "/a/b/" both clean to
    // "/a/b", which makes them kSame.
    QTest::newRow("apart") << "/a/b"
                           << "/a/c" << int(FolderPlace::kApart);
    QTest::newRow("same name start") << "/a/b"
                                     << "/a/bc" << int(FolderPlace::kApart);
    QTest::newRow("same") << "/a/b"
                          << "/a/b/" << int(FolderPlace::kSame);
    QTest::newRow("same, dotted") << "/a/b"
                                  << "/a/c/../b" << int(FolderPlace::kSame);
    QTest::newRow("inside") << "/a/b"
                            << "/a/b/out" << int(FolderPlace::kInside);
    QTest::newRow("root") << "/"
                          << "/out" << int(FolderPlace::kInside);
  }
  void placeOfTheOutputFolder() {
    QFETCH(QString, articles);
    QFETCH(QString, output);
    QFETCH(int, place);
    QCOMPARE(int(PlaceOfOutput({articles, output, false})), place);
  }
};

}  // namespace
}  // namespace qinghe

// QTEST_MAIN creates the application object that InstallShellHooks needs.
QTEST_MAIN(qinghe::BatchRewriteTest)
#include "batch_rewrite_test.moc"
