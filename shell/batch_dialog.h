// 批量改写: the folders of a batch, and the dialog that runs it and sums it up.
#pragma once

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "session/batch_rewrite.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qinghe {

// What the user chose for a batch.
struct BatchFolders {
  QString articles;        // the folder of articles
  QString output;          // where the results go
  bool recursive = false;  // 包含子文件夹
};

// Asks the user for the folders of a batch over `parent`; nothing when the user cancels. A
// function, so that tests can stand in for the user.
using BatchFolderDialog = std::function<std::optional<BatchFolders>(QWidget* parent)>;

// A small dialog with the two folders (each with a 浏览… button that opens Qt's folder
// dialog) and the 包含子文件夹 box.
std::optional<BatchFolders> ShowBatchFolderDialog(QWidget* parent);

// Where the output folder lies against the folder of articles (both made absolute and clean,
// links resolved where they exist).
enum class FolderPlace { kApart, kSame, kInside };
FolderPlace PlaceOfOutput(const BatchFolders& folders);

// Runs one batch of rewrites on its own thread (RunArticleBatch, one worker per core, each
// with its own session on `database`) while it shows the files done of the total and the
// file completed last, with 取消, which lets the files in hand complete and takes no other.
// When the batch has ended it shows its summary: files done, failed with their reasons, the
// total of 替换 and the range and mean of 相似度; the button becomes 关闭. The batch starts
// when the dialog is shown; closing the dialog before the end cancels the batch and waits
// for the files in hand.
class BatchRewriteDialog : public QDialog {
  Q_OBJECT

 public:
  BatchRewriteDialog(std::string database, RewriteOptions options, const BatchFolders& folders,
                     QWidget* parent = nullptr);
  ~BatchRewriteDialog() override;

  bool Finished() const { return finished_; }
  // The summary's text; empty until the batch has ended.
  QString Summary() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void Start();
  void FileDone(std::size_t completed, std::size_t total, const QString& file,
                const QString& failure, int replacements, int similarity);
  void Ended(const Result<BatchSummary>& summary);

  const std::string database_;
  const RewriteOptions rewrite_;
  BatchOptions batch_;
  std::atomic<bool> cancel_ = false;
  std::jthread thread_;
  bool started_ = false;
  bool finished_ = false;
  // The figures of the files rewritten so far.
  long long replacements_ = 0;
  int files_with_figures_ = 0;
  int similarity_min_ = 100, similarity_max_ = 0;
  long long similarity_sum_ = 0;
  QStringList failures_;

  QLabel* count_ = nullptr;
  QLabel* current_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPlainTextEdit* summary_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace qinghe
