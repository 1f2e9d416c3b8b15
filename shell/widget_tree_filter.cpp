/*
 * Puts itself as event filter on a widget and every widget below it. ChildAdded events are
 * followed so that widgets added later are covered too. Each event is passed to FilterEvent.
 */
#include "shell/widget_tree_filter.h"

#include <QChildEvent>
#include <QWidget>

namespace qinghe {

WidgetTreeFilter::WidgetTreeFilter(QWidget& root) : QObject(&root) { Watch(&root); }

void WidgetTreeFilter::Watch(QObject* object) {
  // Non-widget children and everything below them are skipped.
  if (!object->isWidgetType()) return;
  // Removing first means a widget reached twice holds this filter once.
  object->removeEventFilter(this);
  object->installEventFilter(this);
  for (QObject* child : object->children()) Watch(child);
}

bool WidgetTreeFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    Watch(static_cast<QChildEvent*>(event)->child());
  }
  return FilterEvent(watched, event);
}

}  // namespace qinghe
