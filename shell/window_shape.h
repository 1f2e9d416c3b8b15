// The window's shape, taken from a mask picture.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <vector>

namespace qinghe {

// The colour of the mask pixels that lie outside the window.
inline constexpr QRgb kMaskKeyColour = 0xFF00FF;

// One rectangle one pixel high for every maximal run of horizontally adjacent pixels whose
// colour is not exactly the key colour, row by row from the top. An image that cannot be
// read gives no rectangle.
std::vector<QRect> MaskRuns(const QImage& mask);

// The union of the mask's runs; an empty region when the mask gives no run, in which case
// the window keeps its rectangle.
QRegion MaskRegion(const QImage& mask);

// The window's pictures drawn for a window of `size`: the part left of and above `split`
// keeps its place, the part right of and below it keeps its distance from the right and the
// bottom edge, and the column and row just before `split` are repeated over the extra room.
// When `size` is smaller than the picture, the lower right part is drawn over the rest.
// Pixels are copied, never blended, so a mask stays a mask.
QImage StretchedPicture(const QImage& picture, QSize size, QPoint split);

// Where a window whose layout is `layout` opens on a screen whose free area is `available`:
// at the layout's size, but never larger than the free area, and centred on it (never
// above or left of it).
QRect StartGeometry(const QRect& available, QSize layout);

// The edges of a window of `size` that a press at `point` (window coordinates) grabs for
// resizing: those within `margin` pixels of it, corners as two edges.
Qt::Edges ResizeEdgesAt(QPoint point, QSize size, int margin);

// The geometry of a window resized from `start` by dragging `edges` by `moved`, never
// smaller than `minimum`: the opposite edges stay where they are.
QRect ResizedGeometry(const QRect& start, Qt::Edges edges, QPoint moved, QSize minimum);

}  // namespace qinghe
