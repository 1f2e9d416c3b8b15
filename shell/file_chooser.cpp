/*
 * FileChooser keeps the last chosen path and the default suffix between calls and packs them, with
 * the fixed article filter, into a FileDialogRequest for whatever dialog function it holds.
 * ShowQtFileDialog turns such a request into a modal QFileDialog.
 */
#include "shell/file_chooser.h"

#include <QFileDialog>
#include <QStringList>

namespace qinghe {

std::optional<QString> ShowQtFileDialog(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent);
  const bool save = request.kind == FileDialogRequest::Kind::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // ExistingFile limits opening to a file that exists; AnyFile lets a save name a new one.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The label already names the patterns, so the dialog shows it alone.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // Label and patterns join into one filter of the form "label (*.txt *.html *.htm)", and Qt takes
  // the patterns from between the parentheses.
  dialog.setNameFilter(request.filter_label + QStringLiteral(" (") + request.filter_patterns +
                       QLatin1Char(')'));
  dialog.setDefaultSuffix(request.default_suffix);
  if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // A dialog accepted with no selected file still counts as cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.first();
}

FileChooser::FileChooser(FileDialogFunction dialog) : dialog_(std::move(dialog)) {}

std::optional<QString> FileChooser::ChooseToOpen(QWidget* parent) {
  return Choose(parent, FileDialogRequest::Kind::kOpen);
}

std::optional<QString> FileChooser::ChooseToSave(QWidget* parent) {
  // Set on every save and never cleared, so later open dialogs get it too.
  default_suffix_ = QStringLiteral("html");
  return Choose(parent, FileDialogRequest::Kind::kSave);
}

std::optional<QString> FileChooser::Choose(QWidget* parent, FileDialogRequest::Kind kind) {
  FileDialogRequest request;
  request.kind = kind;
  request.file_name = file_name_;
  request.default_suffix = default_suffix_;
  request.filter_label = QStringLiteral("（*.txt，*.html，*.htm）");
  request.filter_patterns = QStringLiteral("*.txt *.html *.htm");
  std::optional<QString> chosen = dialog_(parent, request);
  // A cancelled dialog leaves the remembered path unchanged.
  if (chosen) file_name_ = *chosen;
  return chosen;
}

}  // namespace qinghe
