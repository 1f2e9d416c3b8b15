/*
 * Shows the program's message boxes and questions, each on its own QMessageBox, and lets one
 * process-wide observer stand in for the user. When an observer is set, every box reports its
 * title and text to it and then queues its own close, so exec() returns without input.
 */
#include "shell/message_box.h"

#include <QPushButton>
#include <QTimer>
#include <utility>

namespace qinghe {
namespace {

// A function-local static is built on first use and starts empty, which ObserveAndClose tests.
MessageBoxObserver& Observer() {
  static MessageBoxObserver observer;
  return observer;
}

// Tells the observer, if there is one, of the box titled `title`, and then has `close`
// close it as soon as the event loop runs (`context` is the box or its button).
void ObserveAndClose(const QString& title, const QString& text, QObject* context,
                     std::function<void()> close) {
  if (!Observer()) return;
  Observer()(title, text);
  // The zero-delay timer fires once exec() or show() has entered the event loop; tying it to
  // `context` drops the call if that object is destroyed first.
  QTimer::singleShot(0, context, std::move(close));
}

}  // namespace

void SetMessageBoxObserver(MessageBoxObserver observer) { Observer() = std::move(observer); }

void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  // The reference capture holds because the queued accept runs inside exec(), which `box`
  // outlives.
  ObserveAndClose(title, text, &box, [&box] { box.accept(); });
  box.exec();
}

void ShowModelessMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                            std::function<void()> closed) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  // `closed` runs on finished, whether the user or the observer closed the box.
  QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
  box->show();
  ObserveAndClose(title, text, box, [box] { box->accept(); });
}

UnsavedAnswer AskAboutUnsavedWork(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  // Clicking cancel, rather than rejecting, makes a test take the same path as a user choosing 取消.
  ObserveAndClose(title, text, cancel, [cancel] { cancel->click(); });
  box.exec();
  // Escape or closing the box leaves neither save nor discard clicked, so both fall through to
  // kCancel.
  if (box.clickedButton() == save) return UnsavedAnswer::kSave;
  if (box.clickedButton() == discard) return UnsavedAnswer::kDiscard;
  return UnsavedAnswer::kCancel;
}

bool AskYesNo(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  // Under an observer the answer is always false.
  ObserveAndClose(title, text, no, [no] { no->click(); });
  box.exec();
  return box.clickedButton() == yes;
}

void ShowError(const Status& status) {
  ShowMessageBox(QMessageBox::NoIcon, QStringLiteral("错误"),
                 QString::fromStdString(status.message()));
}

}  // namespace qinghe
