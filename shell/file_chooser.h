// The main window's one file dialog, shared by opening and saving an article.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qinghe {

// What a file dialog is asked to show.
struct FileDialogRequest {
  enum class Kind { kOpen, kSave };
  Kind kind = Kind::kOpen;
  // The name the dialog starts with: the full path chosen last time, or empty.
  QString file_name;
  // Added to a name typed without one (no leading dot); empty for none.
  QString default_suffix;
  // The one filter: its label and its patterns ("*.txt *.html *.htm").
  QString filter_label;
  QString filter_patterns;
};

// Shows a dialog for `request` over `parent` and gives the chosen full path, or nothing
// when the user cancels.
using FileDialogFunction =
    std::function<std::optional<QString>(QWidget* parent, const FileDialogRequest& request)>;

// Qt's file dialog (the platform's own where there is one): an open dialog that accepts only
// existing files, a save dialog that asks before it overwrites a file.
std::optional<QString> ShowQtFileDialog(QWidget* parent, const FileDialogRequest& request);

// One file dialog whose settings persist from one use to the next: the path chosen last
// comes back in the next dialog, open or save, and the default suffix "html" holds from the
// first save on, for later open dialogs too. Both kinds offer the one article filter. The
// dialog itself is a function, so tests can stand in for the user.
class FileChooser {
 public:
  explicit FileChooser(FileDialogFunction dialog = ShowQtFileDialog);

  // The chosen path, or nothing when the dialog was cancelled.
  std::optional<QString> ChooseToOpen(QWidget* parent);
  std::optional<QString> ChooseToSave(QWidget* parent);

  void SetDialog(FileDialogFunction dialog) { dialog_ = std::move(dialog); }

 private:
  std::optional<QString> Choose(QWidget* parent, FileDialogRequest::Kind kind);

  FileDialogFunction dialog_;
  QString file_name_;
  QString default_suffix_;
};

}  // namespace qinghe
