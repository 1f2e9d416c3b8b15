// The dialog of "保护词设置…": the protected words, one a line.
#pragma once

#include <QDialog>
#include <vector>

#include "base/gbk_text.h"

class QPlainTextEdit;

namespace qinghe {

// A modal dialog showing `words` one a line for editing; Words() gives the edited list
// (blanks around a word dropped, empty lines skipped), to be stored when it is accepted.
class ProtectedWordsDialog : public QDialog {
 public:
  ProtectedWordsDialog(const std::vector<GbkText>& words, QWidget* parent);

  std::vector<GbkText> Words() const;

 private:
  QPlainTextEdit* edit_ = nullptr;
};

}  // namespace qinghe
