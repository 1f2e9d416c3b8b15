// Moving and resizing a frameless window with the mouse.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <initializer_list>

class QMouseEvent;
class QWidget;

namespace qinghe {

// Watches the mouse on a frameless window and on its move handles. A left press on the
// window's background within a few pixels of its edges resizes it by those edges (not
// while maximised), elsewhere on the background or on a handle it moves the window; the
// windowing system carries the drag out when it can, else the window follows the pointer.
// Over the background the pointer shows where a press would resize, and a left double
// click there maximises the window or gives it back its size. Presses that the window's
// controls take are theirs. Deleted with the window.
class WindowDrag : public QObject {
 public:
  WindowDrag(QWidget& window, std::initializer_list<QWidget*> handles);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's own mouse events, as its event handlers would see them.
  bool WindowEvent(QEvent* event);
  void ToggleMaximised();
  // A left press on a move handle starts a move.
  bool BeginMove(QMouseEvent* event);
  bool ContinueMove(QMouseEvent* event);
  bool EndMove(QMouseEvent* event);
  // A left press on an edge of the background starts a resize.
  bool BeginResize(QMouseEvent* event);
  // Shows the pointer for a press at `point` on the background.
  void ShowResizeCursor(QPoint point);

  QWidget& window_;
  bool moving_ = false;
  QPoint move_offset_;
  // A resize that the windowing system does not carry out itself.
  Qt::Edges resize_edges_;
  QRect resize_start_;
  QPoint resize_press_;
};

}  // namespace qinghe
