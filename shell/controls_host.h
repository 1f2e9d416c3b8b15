// The rewrite's article and options as the main window's controls give them.
#pragma once

#include <utility>

#include "engine/rewrite_options.h"

class QAbstractButton;
class QComboBox;

namespace qinghe {

// Answers each question of the rewrite from the control that holds the answer at the
// moment it is asked (a change made while the rewrite runs takes effect); the article is the one
// the window read from the editor pane before the rewrite (a read that fails refuses the rewrite
// before it starts). Each answer first ends the rewrite when the user has asked for it
// (CancellableWork::ThrowIfRequested).
class ControlsHost final : public RewriteHost {
 public:
  struct Controls {
    QAbstractButton* simplified;
    QAbstractButton* traditional;
    QComboBox* mode;
    QAbstractButton* reverse;
    QAbstractButton* output_traditional;
    QAbstractButton* shuffle;
  };

  ControlsHost(const Controls& controls, GbkText article)
      : controls_(controls), article_(std::move(article)) {}

  // The options the controls hold now, for work that reads them once (a batch's workers).
  // The two script buttons form one group: exactly one of them is checked.
  static RewriteOptions OptionsNow(const Controls& controls);

  bool SimplifiedChecked() override;
  bool TraditionalChecked() override;
  int ModeSelection() override;
  bool ReverseParagraphs() override;
  bool OutputTraditional() override;
  bool ShuffleSentences() override;
  GbkText ReadArticle() override;

 private:
  Controls controls_;
  GbkText article_;
};

}  // namespace qinghe
