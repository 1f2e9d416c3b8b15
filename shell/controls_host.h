// The rewrite's article and options as the main window's controls give them.
#pragma once

#include "pipeline.h"

class QAbstractButton;
class QComboBox;

namespace qinghe {

class BrowserBridge;

// Answers each question of the rewrite from the control that holds the answer at the
// moment it is asked, and reads the article from the editor pane. Each answer first ends
// the rewrite when the user has asked for it (CancellableWork::ThrowIfRequested).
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

  ControlsHost(const Controls& controls, BrowserBridge& bridge)
      : controls_(controls), bridge_(bridge) {}

  bool SimplifiedChecked() override;
  bool TraditionalChecked() override;
  int ModeSelection() override;
  bool ReverseParagraphs() override;
  bool OutputTraditional() override;
  bool ShuffleSentences() override;
  GbkText ReadArticle() override;

 private:
  Controls controls_;
  BrowserBridge& bridge_;
};

}  // namespace qinghe
