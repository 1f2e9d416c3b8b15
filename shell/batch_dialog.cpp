/*
 * Asks the user for a batch's two folders, tells where the output folder lies against the articles
 * folder, and runs the batch in a dialog that shows its progress. BatchRewriteDialog starts its
 * worker thread on its first show. The thread runs RunArticleBatch and posts each file's figures,
 * and then the summary, back through queued invocations, so FileDone and Ended run on the dialog's
 * thread. The counters and widgets are therefore written only there. The one value shared with the
 * thread is cancel_: reject and the destructor set it, and the batch receives its address. Ended
 * joins the thread, sets finished_ and turns 取消 into 关闭; only after that does reject close the
 * dialog and Summary return text.
 */
#include "shell/batch_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qinghe {
namespace {

// A path as the file system spells it, and back.
std::string FileSystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
// Called on the worker thread for each file done, so that the path is posted to the dialog as a
// finished QString.
QString ShownPath(const std::string& path) {
  return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

// The folder `path` made absolute and clean, links resolved where it exists.
QString CleanFolder(const QString& path) {
  // canonicalFilePath is empty for a path that does not exist; such a path is only made absolute
  // and cleaned, so "/a/c/../b/" becomes "/a/b" with no trailing slash.
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

std::optional<BatchFolders> ShowBatchFolderDialog(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("批量改写设置"));
  dialog.setWindowTitle(QStringLiteral("批量改写"));
  auto* grid = new QGridLayout(&dialog);
  // Row 0 is the articles folder and row 1 the output folder, in this array and in `labels` alike.
  QLineEdit* folders[2] = {new QLineEdit(&dialog), new QLineEdit(&dialog)};
  const QString labels[2] = {QStringLiteral("文章文件夹："), QStringLiteral("输出文件夹：")};
  for (int row = 0; row < 2; ++row) {
    grid->addWidget(new QLabel(labels[row], &dialog), row, 0);
    folders[row]->setMinimumWidth(280);
    grid->addWidget(folders[row], row, 1);
    auto* browse = new QPushButton(QStringLiteral("浏览…"), &dialog);
    QLineEdit* edit = folders[row];
    // The lambda keeps the edit's pointer and a copy of its label. The folder dialog opens at
    // whatever the field holds now.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, edit, label = labels[row]] {
      const QString chosen = QFileDialog::getExistingDirectory(&dialog, label, edit->text());
      // A cancelled folder dialog gives an empty string, which leaves the field as it was.
      if (!chosen.isEmpty()) edit->setText(QDir::toNativeSeparators(chosen));
    });
    grid->addWidget(browse, row, 2);
  }
  auto* recursive = new QCheckBox(QStringLiteral("包含子文件夹"), &dialog);
  recursive->setToolTip(
      QStringLiteral("也改写子文件夹里的文章，结果放在输出文件夹的同名子文件夹里"));
  grid->addWidget(recursive, 2, 1);
  grid->addWidget(
      new QLabel(QStringLiteral("改写其中的 .html、.htm 和 .txt 文件，选项取自主窗口。"), &dialog),
      3, 0, 1, 3);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(QStringLiteral("开始"));
  // 开始 is enabled only while both fields hold more than white space. `folders` is taken by
  // reference, which holds because the dialog never outlives this function.
  const auto update = [ok, &folders] {
    ok->setEnabled(!folders[0]->text().trimmed().isEmpty() &&
                   !folders[1]->text().trimmed().isEmpty());
  };
  // The fields start empty, so this first call disables 开始 before the dialog is shown.
  update();
  for (QLineEdit* edit : folders) QObject::connect(edit, &QLineEdit::textChanged, &dialog, update);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  grid->addWidget(buttons, 4, 0, 1, 3);
  // Cancel, Escape and closing the window all end exec with something other than Accepted.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The texts are only trimmed here, not made absolute; PlaceOfOutput and the batch handle them as
  // given.
  return BatchFolders{folders[0]->text().trimmed(), folders[1]->text().trimmed(),
                      recursive->isChecked()};
}

FolderPlace PlaceOfOutput(const BatchFolders& folders) {
  const QString articles = CleanFolder(folders.articles);
  const QString output = CleanFolder(folders.output);
  if (output == articles) return FolderPlace::kSame;
  // The trailing slash keeps a folder that merely starts with the same name out: for "/a/b" the
  // prefix is "/a/b/", so "/a/bc" is kApart and "/a/b/out" is kInside. For "/" the prefix stays
  // "/" rather than "//".
  const QString prefix =
      articles.endsWith(QLatin1Char('/')) ? articles : articles + QLatin1Char('/');
  return output.startsWith(prefix) ? FolderPlace::kInside : FolderPlace::kApart;
}

BatchRewriteDialog::BatchRewriteDialog(std::string database, RewriteOptions options,
                                       const BatchFolders& folders, QWidget* parent)
    : QDialog(parent), database_(std::move(database)), rewrite_(options) {
  setObjectName(QStringLiteral("批量改写"));
  setWindowTitle(QStringLiteral("批量改写"));
  setModal(true);
  // The whole articles folder is the single entry of `files`, in the file system's spelling.
  batch_.files = {FileSystemPath(folders.articles)};
  batch_.out_dir = FileSystemPath(folders.output);
  batch_.recursive = folders.recursive;
  batch_.jobs = 0;  // one per core
  batch_.reports = true;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("文章文件夹：") + QDir::toNativeSeparators(folders.articles) +
                     QStringLiteral("\n输出文件夹：") + QDir::toNativeSeparators(folders.output),
                 this));
  count_ = new QLabel(QStringLiteral("正在查找文章…"), this);
  count_->setObjectName(QStringLiteral("批量改写_进度"));
  layout->addWidget(count_);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 0);  // busy until the files are counted
  layout->addWidget(bar_);
  current_ = new QLabel(this);
  current_->setObjectName(QStringLiteral("批量改写_当前文件"));
  current_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  current_->setWordWrap(true);
  layout->addWidget(current_);
  summary_ = new QPlainTextEdit(this);
  summary_->setObjectName(QStringLiteral("批量改写_总结"));
  summary_->setReadOnly(true);
  // The summary stays hidden until Ended fills it.
  summary_->hide();
  layout->addWidget(summary_);
  button_ = new QPushButton(QStringLiteral("取消"), this);
  button_->setObjectName(QStringLiteral("批量改写_按钮"));
  // Clicking the button, pressing Escape and closing the window all go through reject. The one
  // button therefore cancels while the batch runs and closes once it has ended.
  connect(button_, &QPushButton::clicked, this, &BatchRewriteDialog::reject);
  layout->addWidget(button_, 0, Qt::AlignRight);
  resize(520, 200);
}

BatchRewriteDialog::~BatchRewriteDialog() {
  // The thread's lambda takes no stop token, so cancel_ is what makes the batch stop taking files.
  // It is set before the join, so the join waits only for the files in hand.
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

QString BatchRewriteDialog::Summary() const {
  // Before the end the text box is still empty or hidden, so nothing is returned.
  return finished_ ? summary_->toPlainText() : QString();
}

void BatchRewriteDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent comes on every show; started_ keeps the batch to a single run.
  if (!started_) Start();
}

void BatchRewriteDialog::reject() {
  if (finished_) {
    QDialog::reject();
    return;
  }
  // The files in hand complete; the summary then tells what was done.
  cancel_ = true;
  // The dialog stays open until Ended. Disabling the button keeps repeated clicks from reaching
  // reject again.
  button_->setEnabled(false);
  button_->setText(QStringLiteral("正在取消…"));
}

void BatchRewriteDialog::Start() {
  started_ = true;
  thread_ = std::jthread([this] {
    // The workers are made on the batch thread and live until RunArticleBatch returns.
    RewriteWorkers workers(database_, rewrite_);
    // Every value is copied out of `done` here, so the queued call holds no reference into it. A
    // similarity of -1 marks a file with no report or a report that did not run.
    const auto progress = [this](const BatchFileDone& done) {
      const QString file = ShownPath(done.file);
      const QString failure =
          done.status.ok() ? QString() : QString::fromStdString(done.status.message());
      const int replacements = done.report != nullptr ? done.report->stats.replacements : 0;
      const int similarity =
          done.report != nullptr && done.report->ran ? done.report->similarity.Percent() : -1;
      // The queued connection makes FileDone run on the dialog's thread, not on the thread that
      // reports the file.
      QMetaObject::invokeMethod(
          this,
          [this, completed = done.completed, total = done.total, file, failure, replacements,
           similarity] { FileDone(completed, total, file, failure, replacements, similarity); },
          Qt::QueuedConnection);
    };
    Result<BatchSummary> summary = RunArticleBatch(batch_, workers.Factory(), progress, &cancel_);
    // This post is made after RunArticleBatch has returned, so it is queued behind every FileDone,
    // and Ended sees all of them.
    QMetaObject::invokeMethod(
        this, [this, summary = std::move(summary)] { Ended(summary); }, Qt::QueuedConnection);
  });
}

void BatchRewriteDialog::FileDone(std::size_t completed, std::size_t total, const QString& file,
                                  const QString& failure, int replacements, int similarity) {
  // The first file done switches the bar out of its busy mode (range 0–0).
  bar_->setRange(0, static_cast<int>(total));
  bar_->setValue(static_cast<int>(completed));
  count_->setText(QStringLiteral("已完成 %1 / %2 个文件").arg(completed).arg(total));
  current_->setText(file);
  // A failed file adds only its message; its figures count toward nothing.
  if (!failure.isEmpty()) {
    failures_ << failure;
    return;
  }
  replacements_ += replacements;
  // min starts at 100 and max at 0, so the first figure sets both. Files at 80 and 90 give min 80,
  // max 90, sum 170 and a count of 2.
  if (similarity >= 0) {
    ++files_with_figures_;
    similarity_min_ = std::min(similarity_min_, similarity);
    similarity_max_ = std::max(similarity_max_, similarity);
    similarity_sum_ += similarity;
  }
}

void BatchRewriteDialog::Ended(const Result<BatchSummary>& summary) {
  // Ended is the thread's last act, so this join returns almost at once, before finished_ lets
  // reject close the dialog.
  if (thread_.joinable()) thread_.join();
  finished_ = true;
  QStringList lines;
  if (!summary.ok()) {
    lines << QStringLiteral("批量改写未能开始：") +
                 QString::fromStdString(summary.status().message());
    count_->setText(QStringLiteral("未能开始"));
  } else {
    // With 3 files completed and 1 failed, 2 are reported as rewritten. When the batch was
    // cancelled, total − completed gives the files never taken.
    const std::size_t done = summary->completed - summary->failed;
    lines << (summary->cancelled
                  ? QStringLiteral("已取消：共 %1 个文件，改写了 %2 个，失败 %3 个，%4 个未处理。")
                        .arg(summary->total)
                        .arg(done)
                        .arg(summary->failed)
                        .arg(summary->total - summary->completed)
                  : QStringLiteral("已完成：共 %1 个文件，改写了 %2 个，失败 %3 个。")
                        .arg(summary->total)
                        .arg(done)
                        .arg(summary->failed));
    // When no file had a figure, the line is left out rather than showing min 100 and max 0.
    if (files_with_figures_ > 0) {
      lines << QStringLiteral("替换共 %1 处 · 相似度 %2%–%3%，平均 %4%")
                   .arg(replacements_)
                   .arg(similarity_min_)
                   .arg(similarity_max_)
                   .arg(static_cast<double>(similarity_sum_) / files_with_figures_, 0, 'f', 1);
    }
    if (!failures_.isEmpty()) {
      lines << QStringLiteral("失败的文件：");
      lines << failures_;
    }
    // With a total of 0 the range would be 0–0, which is the busy mode; the 1 keeps the bar still.
    bar_->setRange(0, std::max(1, static_cast<int>(summary->total)));
    bar_->setValue(static_cast<int>(summary->completed));
  }
  current_->hide();
  summary_->setPlainText(lines.join(QLatin1Char('\n')));
  summary_->show();
  button_->setText(QStringLiteral("关闭"));
  button_->setEnabled(true);
  // The height grows to at least 320 so that the summary box has room, and never shrinks.
  resize(width(), std::max(height(), 320));
}

}  // namespace qinghe
