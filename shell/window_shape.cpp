/*
 * Helpers that derive a window's shape and geometry from plain values. A mask image becomes
 * one-pixel-high runs and then their union as a region. A picture is stretched around a split
 * point by copying pixels. The remaining helpers compute the centred start rectangle and, for edge
 * resizing, which edges a point grabs and the geometry after a drag.
 */
#include "shell/window_shape.h"

#include <QPainter>
#include <algorithm>
#include <array>

namespace qinghe {

std::vector<QRect> MaskRuns(const QImage& mask) {
  std::vector<QRect> runs;
  if (mask.isNull()) return runs;
  // Converting to RGB32 makes every scanline an array of QRgb; the alpha byte is masked off below,
  // since this format stores it as opaque.
  const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int x = 0;
    // Each pass skips key-coloured pixels, then takes the following non-key pixels as one run; a
    // row of five with key pixels at x 0 and 3 gives runs at x 1 (width 2) and x 4 (width 1).
    while (x < pixels.width()) {
      while (x < pixels.width() && (row[x] & 0xFFFFFF) == kMaskKeyColour) ++x;
      const int start = x;
      while (x < pixels.width() && (row[x] & 0xFFFFFF) != kMaskKeyColour) ++x;
      if (x > start) runs.emplace_back(start, y, x - start, 1);
    }
  }
  return runs;
}

QRegion MaskRegion(const QImage& mask) {
  QRegion region;
  for (const QRect& run : MaskRuns(mask)) region += run;
  return region;
}

QImage StretchedPicture(const QImage& picture, QSize size, QPoint split) {
  QImage out(size, QImage::Format_RGB32);
  if (picture.isNull() || size.isEmpty()) return out;
  const QImage source = picture.convertToFormat(QImage::Format_RGB32);
  const int dx = size.width() - source.width();
  const int dy = size.height() - source.height();
  // Source spans and where they go, per axis: before the split, the repeated line, after it.
  struct Span {
    int from, length, to, target_length;
  };
  // Width 100, split 40 and extra 30 give spans (0, 40 → 0, 40), (39, 1 → 40, 30) and (40, 60 →
  // 70, 60). With extra -10 the middle span gets no room and the last starts at 30, over the
  // first.
  const auto spans = [](int split_at, int source_length, int extra) {
    return std::array<Span, 3>{
        Span{0, split_at, 0, split_at}, Span{split_at - 1, 1, split_at, std::max(extra, 0)},
        Span{split_at, source_length - split_at, split_at + extra, source_length - split_at}};
  };
  QPainter painter(&out);
  // With smoothing off, the single source line is scaled by repetition, so no new colours appear
  // and a mask keeps its key colour exactly.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const Span& row : spans(split.y(), source.height(), dy)) {
    for (const Span& column : spans(split.x(), source.width(), dx)) {
      if (row.target_length <= 0 || column.target_length <= 0) continue;
      painter.drawImage(QRect(column.to, row.to, column.target_length, row.target_length), source,
                        QRect(column.from, row.from, column.length, row.length));
    }
  }
  return out;
}

QRect StartGeometry(const QRect& available, QSize layout) {
  const QSize size = layout.boundedTo(available.size());
  // Free area (0, 0, 1920, 1040) and layout 1000 by 1200 give size 1000 by 1040 at (460, 0).
  return {available.left() + (available.width() - size.width()) / 2,
          available.top() + (available.height() - size.height()) / 2, size.width(), size.height()};
}

Qt::Edges ResizeEdgesAt(QPoint point, QSize size, int margin) {
  Qt::Edges edges;
  if (point.x() < margin) edges |= Qt::LeftEdge;
  if (point.x() >= size.width() - margin) edges |= Qt::RightEdge;
  if (point.y() < margin) edges |= Qt::TopEdge;
  if (point.y() >= size.height() - margin) edges |= Qt::BottomEdge;
  return edges;
}

QRect ResizedGeometry(const QRect& start, Qt::Edges edges, QPoint moved, QSize minimum) {
  QRect out = start;
  if (edges & Qt::LeftEdge)
    out.setLeft(std::min(start.left() + moved.x(), start.right() + 1 - minimum.width()));
  if (edges & Qt::RightEdge)
    out.setRight(std::max(start.right() + moved.x(), start.left() + minimum.width() - 1));
  if (edges & Qt::TopEdge)
    out.setTop(std::min(start.top() + moved.y(), start.bottom() + 1 - minimum.height()));
  if (edges & Qt::BottomEdge)
    out.setBottom(std::max(start.bottom() + moved.y(), start.top() + minimum.height() - 1));
  return out;
}

}  // namespace qinghe
