// An event filter over a widget and all of its descendants, present and future.
#pragma once

#include <QObject>

class QWidget;

namespace qinghe {

// Sees the events of `root` and of every widget below it, also of those added later (a
// browser view replaces its inner widget when its page changes process). Deleted with
// `root`.
class WidgetTreeFilter : public QObject {
 public:
  explicit WidgetTreeFilter(QWidget& root);

 protected:
  // Returns true to stop the event, as an event filter does.
  virtual bool FilterEvent(QObject* watched, QEvent* event) = 0;

 private:
  bool eventFilter(QObject* watched, QEvent* event) final;
  void Watch(QObject* object);
};

}  // namespace qinghe
