/*
 * Reads the rewrite's options from the window's controls. OptionsNow samples every control once
 * into a RewriteOptions. Each host method instead reads its control at the moment it is called,
 * after first letting a pending Esc end the work by throwing WorkCancelled.
 */
#include "shell/controls_host.h"

#include <QAbstractButton>
#include <QComboBox>

#include "shell/cancellable_work.h"

namespace qinghe {

RewriteOptions ControlsHost::OptionsNow(const Controls& controls) {
  RewriteOptions options;
  options.script =
      controls.traditional->isChecked() ? ArticleScript::kTraditional : ArticleScript::kSimplified;
  // The mode is the combo box's index: 0 for its first entry, 1 for its second.
  options.mode = controls.mode->currentIndex();
  options.reverse_paragraphs = controls.reverse->isChecked();
  options.output_traditional = controls.output_traditional->isChecked();
  options.shuffle_sentences = controls.shuffle->isChecked();
  return options;
}

bool ControlsHost::SimplifiedChecked() {
  CancellableWork::ThrowIfRequested();
  return controls_.simplified->isChecked();
}
bool ControlsHost::TraditionalChecked() {
  CancellableWork::ThrowIfRequested();
  return controls_.traditional->isChecked();
}
int ControlsHost::ModeSelection() {
  CancellableWork::ThrowIfRequested();
  return controls_.mode->currentIndex();
}
bool ControlsHost::ReverseParagraphs() {
  CancellableWork::ThrowIfRequested();
  return controls_.reverse->isChecked();
}
bool ControlsHost::OutputTraditional() {
  CancellableWork::ThrowIfRequested();
  return controls_.output_traditional->isChecked();
}
bool ControlsHost::ShuffleSentences() {
  CancellableWork::ThrowIfRequested();
  return controls_.shuffle->isChecked();
}
GbkText ControlsHost::ReadArticle() {
  CancellableWork::ThrowIfRequested();
  // The article is moved out, not copied, so it is handed over on the first call; each call still
  // checks for cancellation first.
  return std::move(article_);
}

}  // namespace qinghe
