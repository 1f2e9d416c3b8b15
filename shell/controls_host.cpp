#include "controls_host.h"

#include <QAbstractButton>
#include <QComboBox>

namespace qinghe {

bool ControlsHost::SimplifiedChecked() { return controls_.simplified->isChecked(); }
bool ControlsHost::TraditionalChecked() { return controls_.traditional->isChecked(); }
int ControlsHost::ModeSelection() { return controls_.mode->currentIndex(); }
bool ControlsHost::ReverseParagraphs() { return controls_.reverse->isChecked(); }
bool ControlsHost::OutputTraditional() { return controls_.output_traditional->isChecked(); }
bool ControlsHost::ShuffleSentences() { return controls_.shuffle->isChecked(); }
GbkText ControlsHost::ReadArticle() { return std::move(article_); }

}  // namespace qinghe
