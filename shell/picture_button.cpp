/*
 * Paints one of four pictures, chosen by whether the button is enabled, pressed or hovered, and
 * falls back to the normal picture. Enter and leave events set the hover flag that CurrentPicture
 * reads, then ask for a repaint. The normal picture's size is the size hint.
 */
#include "shell/picture_button.h"

#include <QPainter>

namespace qinghe {

PictureButton::PictureButton(const Pictures& pictures, QWidget* parent)
    : QAbstractButton(parent), pictures_(pictures) {
  setFocusPolicy(Qt::NoFocus);
}

const QPixmap& PictureButton::CurrentPicture() const {
  const QPixmap* picture = &pictures_.normal;
  if (!isEnabled()) {
    picture = &pictures_.disabled;
  } else if (isDown()) {
    picture = &pictures_.pressed;
  } else if (hovered_) {
    picture = &pictures_.hover;
  }
  // A state whose picture was left empty, for example a button given no hover picture, shows the
  // normal picture instead, so the button is never painted blank.
  return picture->isNull() ? pictures_.normal : *picture;
}

QSize PictureButton::sizeHint() const { return pictures_.normal.size(); }

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, CurrentPicture());
  if (hasFocus()) {
    // Reached by the Tab key: a dotted frame inside the picture's edge.
    painter.setPen(QPen(QColor(0x1f, 0x6f, 0x4f), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void PictureButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  hovered_ = true;
  update();
}

void PictureButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  hovered_ = false;
  update();
}

}  // namespace qinghe
