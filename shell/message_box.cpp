#include "shell/message_box.h"

#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace qinghe {

void ShowMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  if (qEnvironmentVariableIsSet("QINGHE_TEST_CLOSE_MESSAGES")) {
    std::fprintf(stderr, "%s\t%s\n", title.toUtf8().constData(), text.toUtf8().constData());
    QTimer::singleShot(0, &box, &QMessageBox::accept);
  }
  box.exec();
}

void ShowModelessMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                            std::function<void()> closed) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] { closed(); });
  box->show();
  if (qEnvironmentVariableIsSet("QINGHE_TEST_CLOSE_MESSAGES")) {
    std::fprintf(stderr, "%s\t%s\n", title.toUtf8().constData(), text.toUtf8().constData());
    QTimer::singleShot(0, box, &QMessageBox::accept);
  }
}

UnsavedAnswer AskAboutUnsavedWork(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
  QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  if (qEnvironmentVariableIsSet("QINGHE_TEST_CLOSE_MESSAGES")) {
    std::fprintf(stderr, "%s\t%s\n", title.toUtf8().constData(), text.toUtf8().constData());
    QTimer::singleShot(0, cancel, &QPushButton::click);
  }
  box.exec();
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
  if (qEnvironmentVariableIsSet("QINGHE_TEST_CLOSE_MESSAGES")) {
    std::fprintf(stderr, "%s\t%s\n", title.toUtf8().constData(), text.toUtf8().constData());
    QTimer::singleShot(0, no, &QPushButton::click);
  }
  box.exec();
  return box.clickedButton() == yes;
}

void ShowError(const Status& status) {
  ShowMessageBox(QMessageBox::NoIcon, QStringLiteral("错误"),
                 QString::fromStdString(status.message()));
}

}  // namespace qinghe
