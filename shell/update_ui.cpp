#include "update_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <future>
#include <memory>

#include "message_box.h"

namespace qinghe {

void WindowUpdateUi::ShowMessage(const std::string& title, const std::string& text) {
  ShowMessageBox(QMessageBox::Information, QString::fromStdString(title),
                 QString::fromStdString(text));
}

void WindowUpdateUi::ExitProgram() { QCoreApplication::exit(0); }

void BackgroundUpdateUi::ShowMessage(const std::string& title, const std::string& text) {
  auto closed = std::make_shared<std::promise<void>>();
  std::future<void> done = closed->get_future();
  QMetaObject::invokeMethod(
      qApp,
      [closed, title = QString::fromStdString(title), text = QString::fromStdString(text)] {
        ShowModelessMessageBox(QMessageBox::Information, title, text,
                               [closed] { closed->set_value(); });
      },
      Qt::QueuedConnection);
  while (!stop_.stop_requested() &&
         done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
  }
}

void BackgroundUpdateUi::ExitProgram() {
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace qinghe
