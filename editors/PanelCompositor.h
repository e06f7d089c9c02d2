#pragma once
// The pixel work of the select panel (CSelectPanelUI): its light pictures as
// layers of coverage, blended as a tint into the panel's composed picture,
// written straight to the screen's pixels, or blended over what a transparent
// panel's parent painted; and the index that finds the lights a rectangle
// meets. The panel decides what to compose and when; nothing here knows
// about controls.
//
// Pixels are 32-bit 0xAARRGGBB words (QImage::Format_RGB32 or
// Format_ARGB32_Premultiplied). The arithmetic is that of the raster
// painter drawing the tinted light picture (editors/PixelMath.h), so every
// path gives the pixels that painting the buttons in order gives.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "editors/LightTables.h"

namespace editors::compose {

// One light picture over the panel: where it shows and how much of each
// pixel it covers.
struct LightLayer {
    QRect clip;                   // panel coordinates
    std::vector<uint8_t> cover;   // coverage over clip, row after row
    std::vector<uint8_t> levels;  // the coverage values that occur, ascending
    // Its prepared pixels over the opaque picture below it (CLightTables).
    uint32_t tables = CLightTables::kNone;
    // Over a transparent panel: the parent pixels last seen below the light
    // and, for overStrength, what of the panel and parent shows through the
    // tint (kept per row while the parent's pixels stay the same).
    std::vector<QRgb> seenUnder;
    std::vector<uint32_t> overBelow;
    uint32_t overStrength = 256;
};

// Takes the coverage from the light picture painted tinted white at full
// strength over transparency (its alpha is the coverage), clip-sized.
void TakeCoverage(LightLayer& layer, const QImage& whiteTinted);

// Blends the tint (`color` 0xRRGGBB at `strength`, 0..255 and above taken
// as 255) into the opaque `picture`, whose pixel (0, 0) is the panel point
// `origin`, over what the picture holds, within `area` (panel coordinates,
// inside the clip).
void BlendTint(QImage& picture, const QPoint& origin, const LightLayer& layer, const QRect& area,
               uint32_t color, uint32_t strength);

// Writes the part `part` (panel coordinates, inside the clip) of the light
// over the opaque picture `below` (the panel without its lights, pixel
// (0, 0) at `origin`) into `bits` (`stride` bytes a row), whose pixel `at`
// takes the part's top-left corner. The light's tables are made on first
// use. False when the light has nothing to write.
bool WriteLayer(CLightTables& tables, LightLayer& layer, const QImage& below, const QPoint& origin,
                uint32_t color, uint32_t strength, uchar* bits, qsizetype stride, const QPoint& at,
                const QRect& part);

// A light of a transparent panel: blends the panel's picture `below`
// (premultiplied, pixel (0, 0) at `origin`) and then the tint over the
// parent's pixels that `bits` holds, the whole clip, with the light's top-left
// corner at pixel `at`.
void BlendLayerOver(LightLayer& layer, const QImage& below, const QPoint& origin, uint32_t color,
                    uint32_t strength, uchar* bits, qsizetype stride, const QPoint& at);

// Copies the rectangle `r` (panel coordinates) of `picture` (pixel (0, 0)
// at `origin`) into `target` at r + offset, in place, so that a painter on
// the target keeps its pixels. `r` + offset lies inside the target.
void CopyRect(QImage& target, const QPoint& offset, const QImage& picture, const QPoint& origin,
              const QRect& r);

// The picture a paint lands in, when the painter maps window pixels onto it
// by a whole-pixel shift and paints plainly (a widget painting into its
// window's backing store); nullptr otherwise.
QImage* DirectTarget(QPainter& p, QPoint& offset);

// Rectangles by grid cell over an area, so that a rectangle finds the few
// it meets. The cells are one array (a frame after an idle pause reads it
// cold).
class CCellIndex {
  public:
    static constexpr int kCell = 32;
    struct Placed {
        QRect rect;
        uint32_t k;  // index into the rectangles given to Build
    };

    // Places each rectangle (its part inside `area`) in the cells it meets.
    void Build(const QRect& area, const std::vector<QRect>& rects);
    // Calls fn(std::span<const Placed>) for each cell that `r` meets.
    template <class Fn>
    void ForCells(const QRect& r, Fn&& fn) const {
        if (cellStart_.size() != size_t(cols_) * size_t(rows_) + 1) return;
        ForCellIndex(r, [&](size_t cell) {
            fn(std::span<const Placed>(placed_.data() + cellStart_[cell],
                                       placed_.data() + cellStart_[cell + 1]));
        });
    }
    // The last rectangle (in cell order) that holds all of `r` and passes
    // `accept(k)`; npos when none does.
    template <class Accept>
    size_t Holding(const QRect& r, Accept&& accept) const {
        size_t found = npos;
        ForCells(QRect(r.topLeft(), QSize(1, 1)), [&](std::span<const Placed> cell) {
            for (const Placed& p : cell)
                if (Holds(p.rect, r) && accept(p.k)) found = p.k;
        });
        return found;
    }
    static constexpr size_t npos = size_t(-1);

  private:
    template <class Fn>
    void ForCellIndex(const QRect& r, Fn&& fn) const {
        const QRect in = r.intersected(area_).translated(-area_.topLeft());
        if (in.isEmpty()) return;
        const int c1 = std::min(cols_ - 1, in.right() / kCell);
        const int r1 = std::min(rows_ - 1, in.bottom() / kCell);
        for (int gy = in.top() / kCell; gy <= r1; ++gy)
            for (int gx = in.left() / kCell; gx <= c1; ++gx)
                fn(size_t(gy) * size_t(cols_) + size_t(gx));
    }
    // Whether `outer` holds all of `inner` (both valid), without a library call.
    static bool Holds(const QRect& outer, const QRect& inner) {
        return inner.left() >= outer.left() && inner.right() <= outer.right() &&
               inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
    }

    QRect area_;
    int cols_ = 1, rows_ = 1;
    std::vector<Placed> placed_;       // cell after cell
    std::vector<uint32_t> cellStart_;  // where each cell's rectangles start in placed_
};

}  // namespace editors::compose
