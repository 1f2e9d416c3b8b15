/*
 * Hands each message to the application's thread with a queued call. The calling thread then
 * blocks on a future until the box is closed or a stop is requested. Exiting is queued to that
 * thread in the same way.
 */
#include "shell/update_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <future>
#include <memory>

#include "shell/message_box.h"

namespace qinghe {

void ThreadUpdateUi::ShowMessage(const std::string& title, const std::string& text) {
  // Shared, because the queued call and the modeless box's close callback may outlive this
  // function after a stop request.
  auto closed = std::make_shared<std::promise<void>>();
  std::future<void> done = closed->get_future();
  QMetaObject::invokeMethod(
      qApp,
      [closed, boxes = boxes_, before = before_message_, title = QString::fromStdString(title),
       text = QString::fromStdString(text)] {
        if (before) before();
        if (boxes == Boxes::kModal) {
          ShowMessageBox(QMessageBox::Information, title, text);
          closed->set_value();
        } else {
          ShowModelessMessageBox(QMessageBox::Information, title, text,
                                 [closed] { closed->set_value(); });
        }
      },
      Qt::QueuedConnection);
  // Polls every 50 ms, so a stop request ends the wait even while the box stays open.
  while (!stop_.stop_requested() &&
         done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
  }
}

void ThreadUpdateUi::ExitProgram() {
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace qinghe
