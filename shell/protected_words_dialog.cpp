/*
 * Builds a modal dialog whose plain-text editor shows the GBK protected words converted to
 * QString, one per line. Words() reads the editor back, splits it into lines, trims each line,
 * skips empty ones and converts the rest to GBK again. OK and Cancel only accept or reject the
 * dialog, so a caller reads Words() once exec() reports acceptance.
 */
#include "shell/protected_words_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>
#include <QVBoxLayout>

#include "shell/browser_bridge.h"

namespace qinghe {

ProtectedWordsDialog::ProtectedWordsDialog(const std::vector<GbkText>& words, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("保护词设置"));
  setWindowTitle(QStringLiteral("保护词设置"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("改写时不替换的词，每行一个："), this));
  edit_ = new QPlainTextEdit(this);
  edit_->setObjectName(QStringLiteral("保护词"));
  QStringList lines;
  for (const GbkText& word : words) lines << GbkToQString(word);
  edit_->setPlainText(lines.join(QLatin1Char('\n')));
  layout->addWidget(edit_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(320, 360);
}

std::vector<GbkText> ProtectedWordsDialog::Words() const {
  std::vector<GbkText> words;
  // The raw text keeps U+00A0, which toPlainText() turns into a space; its lines end in
  // paragraph or line separators.
  QString text = edit_->document()->toRawText();
  // Both separators become '\n' so that one split finds every line; for example a raw text of "a",
  // U+2029, " b ", U+2029, U+2029, "c" splits into "a", " b ", "" and "c", which gives the words
  // a, b and c.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString word = line.trimmed();
    if (!word.isEmpty()) words.push_back(QStringToGbk(word));
  }
  return words;
}

}  // namespace qinghe
