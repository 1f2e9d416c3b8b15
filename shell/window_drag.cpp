/*
 * Turns left presses on a frameless window's background and on chosen handle widgets into moves
 * and resizes, through one event filter installed on all of them. A press goes to BeginResize or
 * BeginMove, each of which first asks the window's native handle for a system drag. Only when that
 * is refused does it keep its own state: edges, start geometry and press point, or a move offset.
 * ContinueMove applies that state on each later move and EndMove clears it on the left release.
 * With no drag under way, moves over the background only update the pointer shape.
 */
#include "shell/window_drag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "shell/window_shape.h"

namespace qinghe {
namespace {

// How near an edge of the background a press grabs it for resizing.
constexpr int kResizeMargin = 6;

}  // namespace

// Parenting to the window deletes the filter with it. Mouse tracking delivers moves with no button
// held, which ShowResizeCursor needs to follow the pointer.
WindowDrag::WindowDrag(QWidget& window, std::initializer_list<QWidget*> handles)
    : QObject(&window), window_(window) {
  window_.setMouseTracking(true);
  window_.installEventFilter(this);
  for (QWidget* handle : handles) handle->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
  // The window and the handles share this filter, so the watched object decides which rules apply;
  // a press on a handle can only move, never resize.
  if (watched == &window_) return WindowEvent(event);
  // A move handle.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      return BeginMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
      return ContinueMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      return EndMove(static_cast<QMouseEvent*>(event));
    default:
      return false;
  }
}

bool WindowDrag::WindowEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // Only a press on the background itself; presses that controls pass on are theirs.
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Resizing is tried before moving, so a press within the margin of an edge resizes instead
      // of moving; the && keeps presses over a child from starting either.
      return window_.childAt(mouse->position().toPoint()) == nullptr &&
             (BeginResize(mouse) || BeginMove(mouse));
    }
    case QEvent::MouseButtonDblClick: {
      // A double click on the background maximises the window, or gives it back its size.
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton ||
          window_.childAt(mouse->position().toPoint()) != nullptr) {
        return false;
      }
      ToggleMaximised();
      return true;
    }
    case QEvent::MouseMove:
      return ContinueMove(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      return EndMove(static_cast<QMouseEvent*>(event));
    default:
      return false;
  }
}

void WindowDrag::ToggleMaximised() {
  if (window_.isMaximized()) {
    window_.showNormal();
  } else {
    window_.showMaximized();
  }
}

bool WindowDrag::BeginResize(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || window_.isMaximized()) return false;
  const Qt::Edges edges = ResizeEdgesAt(event->position().toPoint(), window_.size(), kResizeMargin);
  if (!edges) return false;
  // When the windowing system takes the resize, no state is kept here, so ContinueMove and EndMove
  // find nothing to do for it.
  if (window_.windowHandle() != nullptr && window_.windowHandle()->startSystemResize(edges)) {
    return true;
  }
  resize_edges_ = edges;
  resize_start_ = window_.geometry();
  resize_press_ = event->globalPosition().toPoint();
  return true;
}

bool WindowDrag::BeginMove(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return false;
  if (window_.windowHandle() != nullptr && window_.windowHandle()->startSystemMove()) return true;
  moving_ = true;
  // For example, a press at global (500, 300) with the window at (400, 250) gives an offset of
  // (100, 50); a later move to (520, 310) puts the window at (420, 260).
  move_offset_ = event->globalPosition().toPoint() - window_.pos();
  return true;
}

bool WindowDrag::ContinueMove(QMouseEvent* event) {
  // A resize in progress takes every move, even one over a child. It sizes from the start geometry
  // by the total pointer travel, so no per-move error adds up.
  if (resize_edges_) {
    window_.setGeometry(ResizedGeometry(resize_start_, resize_edges_,
                                        event->globalPosition().toPoint() - resize_press_,
                                        window_.minimumSize()));
    return true;
  }
  if (!moving_) {
    // Only hovering with no button over the bare background changes the pointer; returning false
    // passes the move on to the window and its controls.
    if (event->buttons() == Qt::NoButton &&
        window_.childAt(event->position().toPoint()) == nullptr) {
      ShowResizeCursor(event->position().toPoint());
    }
    return false;
  }
  window_.move(event->globalPosition().toPoint() - move_offset_);
  return true;
}

bool WindowDrag::EndMove(QMouseEvent* event) {
  // The release of any other button is passed on and does not end a resize or move.
  if (resize_edges_ && event->button() == Qt::LeftButton) {
    resize_edges_ = {};
    return true;
  }
  if (!moving_ || event->button() != Qt::LeftButton) return false;
  moving_ = false;
  return true;
}

void WindowDrag::ShowResizeCursor(QPoint point) {
  const Qt::Edges edges =
      window_.isMaximized() ? Qt::Edges() : ResizeEdgesAt(point, window_.size(), kResizeMargin);
  const bool diagonal =
      (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
  if (!edges) {
    window_.unsetCursor();
  } else if (diagonal) {
    // Top-left and bottom-right pairs slope one way and get the falling diagonal cursor; top-right
    // and bottom-left get the other.
    const bool falling =
        edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
    window_.setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
  } else {
    window_.setCursor((edges & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor
                                                               : Qt::SizeVerCursor);
  }
}

}  // namespace qinghe
