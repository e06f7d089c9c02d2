#include "editors/LightTables.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "editors/PixelMath.h"

namespace editors {

// One light's tables, in the order a frame reads them:
//   header    palette count u32, width u16, height u16, distinct rows u16,
//             coverage levels u16, wide u8, pad u8, strength u32
//   belowMul  per palette entry: the pixel below x (1 - tint alpha) for the
//             header's strength (256: not computed yet)
//   levels    the coverage values that occur, one byte each
//   cover     per palette entry, one byte
//   rowOf     per pixel row, u16: which distinct row it is
//   index     distinct rows of palette indices, one byte each (two if wide)
//   below     per palette entry: the pixel below, u32
// padded to four bytes. Everything but strength and belowMul is the same
// for every colour and strength, and is what identical tables share.
namespace {

constexpr size_t kHeader = 16;
constexpr size_t kStrengthAt = 12;
constexpr uint32_t kNoStrength = 256;

template <class T>
T Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void Store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

size_t Align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// A table's header, and where its parts start.
struct Layout {
    uint32_t palette = 0;
    uint16_t width = 0, height = 0, rows = 0, levels = 0;
    bool wide = false;  // two-byte palette indices
    size_t belowMul = 0, level = 0, cover = 0, rowOf = 0, index = 0, below = 0, size = 0;

    Layout(uint32_t p, uint16_t w, uint16_t h, uint16_t r, uint16_t l)
        : palette(p), width(w), height(h), rows(r), levels(l), wide(p > 256) {
        belowMul = kHeader;
        level = belowMul + size_t(palette) * 4;
        cover = level + levels;
        rowOf = cover + palette;
        index = rowOf + size_t(height) * 2;
        below = Align4(index + size_t(rows) * width * (wide ? 2 : 1));
        size = below + size_t(palette) * 4;
    }
    explicit Layout(const unsigned char* t)
        : Layout(Load<uint32_t>(t), Load<uint16_t>(t + 4), Load<uint16_t>(t + 6),
                 Load<uint16_t>(t + 8), Load<uint16_t>(t + 10)) {}
    void WriteHeader(unsigned char* t) const {
        Store<uint32_t>(t, palette);
        Store<uint16_t>(t + 4, width);
        Store<uint16_t>(t + 6, height);
        Store<uint16_t>(t + 8, rows);
        Store<uint16_t>(t + 10, levels);
        Store<uint32_t>(t + kStrengthAt, kNoStrength);
    }
};

std::string_view Bytes(const unsigned char* p, size_t n) {
    return std::string_view(reinterpret_cast<const char*>(p), n);
}

// The part of a table that identical lights share: the header without the
// strength, and everything after belowMul.
size_t HashShared(const unsigned char* t, const Layout& l) {
    std::hash<std::string_view> h;
    const size_t head = h(Bytes(t, kStrengthAt));
    const size_t rest = h(Bytes(t + l.level, l.size - l.level));
    return head ^ (rest + 0x9E3779B97F4A7C15ull + (head << 6) + (head >> 2));
}

bool SameShared(const unsigned char* a, const unsigned char* b, const Layout& l) {
    return std::memcmp(a, b, kStrengthAt) == 0 &&
           std::memcmp(a + l.level, b + l.level, l.size - l.level) == 0;
}

}  // namespace

// The (coverage, below) pairs of the light, an index per pixel, and which
// distinct row of indices each row is.
void CLightTables::MakePalette(const uint8_t* cover, const uint32_t* below, size_t belowStride,
                               int w, int h) {
    pairs_.clear();
    belowOf_.clear();
    coverOf_.clear();
    index_.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uint32_t* b = below + size_t(y) * belowStride;
        const uint8_t* c = cover + size_t(y) * size_t(w);
        uint32_t* idx = index_.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint64_t pair = (uint64_t(b[x]) << 8) | c[x];
            auto [it, added] = pairs_.try_emplace(pair, uint32_t(belowOf_.size()));
            if (added) {
                belowOf_.push_back(b[x]);
                coverOf_.push_back(c[x]);
            }
            idx[x] = it->second;
        }
    }
    std::unordered_map<std::string_view, uint16_t> seen;
    rowOf_.assign(size_t(h), 0);
    uniqueRows_.clear();
    for (int y = 0; y < h; ++y) {
        std::string_view row(reinterpret_cast<const char*>(index_.data() + size_t(y) * size_t(w)),
                             size_t(w) * sizeof(uint32_t));
        auto [it, added] = seen.try_emplace(row, uint16_t(seen.size()));
        if (added) uniqueRows_.push_back(uint32_t(y));
        rowOf_[size_t(y)] = it->second;
    }
}

// The whole table for the palette just made, into key_.
void CLightTables::Serialize(int w, int h) {
    bool seen[256] = {};
    for (uint8_t c : coverOf_)
        seen[c] = true;
    const auto levels = uint16_t(std::count(std::begin(seen), std::end(seen), true));
    const Layout l(uint32_t(belowOf_.size()), uint16_t(w), uint16_t(h),
                   uint16_t(uniqueRows_.size()), levels);
    key_.assign(l.size, 0);
    unsigned char* t = key_.data();
    l.WriteHeader(t);
    unsigned char* level = t + l.level;
    for (int i = 0; i < 256; ++i)
        if (seen[i]) *level++ = uint8_t(i);
    std::memcpy(t + l.cover, coverOf_.data(), l.palette);
    std::memcpy(t + l.rowOf, rowOf_.data(), size_t(l.height) * 2);
    unsigned char* idx = t + l.index;
    for (uint32_t y : uniqueRows_) {
        const uint32_t* row = index_.data() + size_t(y) * l.width;
        for (size_t x = 0; x < l.width; ++x) {
            if (l.wide) {
                Store<uint16_t>(idx, uint16_t(row[x]));
                idx += 2;
            } else {
                *idx++ = uint8_t(row[x]);
            }
        }
    }
    std::memcpy(t + l.below, belowOf_.data(), size_t(l.palette) * 4);
}

uint32_t CLightTables::Find(size_t hash) const {
    const Layout l(key_.data());
    auto [first, last] = byHash_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const unsigned char* t = bytes_.data() + it->second;
        if (SameShared(t, key_.data(), l)) return it->second;
    }
    return kNone;
}

uint32_t CLightTables::Add(const uint8_t* cover, const uint32_t* below, size_t belowStride, int w,
                           int h) {
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return kNone;
    MakePalette(cover, below, belowStride, w, h);
    if (belowOf_.size() > 0x10000) return kNone;  // indices are at most two bytes
    Serialize(w, h);
    const size_t hash = HashShared(key_.data(), Layout(key_.data()));
    if (const uint32_t same = Find(hash); same != kNone) return same;
    if (bytes_.size() + key_.size() >= size_t(kNone)) return kNone;
    const auto at = uint32_t(bytes_.size());
    bytes_.insert(bytes_.end(), key_.begin(), key_.end());
    byHash_.emplace(hash, at);
    ++count_;
    return at;
}

// The palette's pixels below times (1 - tint alpha), for a new strength.
void CLightTables::UpdateStrength(uint32_t at, uint32_t strength) {
    unsigned char* t = bytes_.data() + at;
    const Layout l(t);
    for (uint32_t i = 0; i < l.palette; ++i) {
        const uint32_t below = Load<uint32_t>(t + l.below + size_t(i) * 4);
        const uint32_t c = t[l.cover + i];
        Store<uint32_t>(t + l.belowMul + size_t(i) * 4,
                        pixel::Mul(below, 255 - pixel::TintAlpha(c, strength)));
    }
    Store<uint32_t>(t + kStrengthAt, strength);
}

void CLightTables::Write(uint32_t at, uint32_t color, uint32_t strength, unsigned char* bits,
                         ptrdiff_t stride, int x0, int y0, int cols, int rows) {
    if (at == kNone || size_t(at) + kHeader > bytes_.size()) return;
    strength = std::min<uint32_t>(strength, 255);
    if (Load<uint32_t>(bytes_.data() + at + kStrengthAt) != strength) UpdateStrength(at, strength);
    const unsigned char* t = bytes_.data() + at;
    const Layout l(t);
    if (x0 < 0 || y0 < 0 || cols <= 0 || rows <= 0 || x0 + cols > l.width || y0 + rows > l.height)
        return;
    // Ask for the target's lines first: they are rarely in cache after the
    // pause between frames, and the requests overlap the work below.
    const size_t bytes = size_t(cols) * 4;
    for (int y = 0; y < rows; ++y) {
        unsigned char* line = bits + ptrdiff_t(y) * stride;
        for (size_t b = 0; b < bytes; b += 64)
            __builtin_prefetch(line + b, 1);
        __builtin_prefetch(line + bytes - 1, 1);
    }
    const pixel::TintTable table(std::span<const unsigned char>(t + l.level, l.levels), color,
                                 strength);
    out_.resize(l.palette);
    const unsigned char* cover = t + l.cover;
    for (uint32_t i = 0; i < l.palette; ++i)
        out_[i] =
            (table.tint[cover[i]] + Load<uint32_t>(t + l.belowMul + size_t(i) * 4)) | 0xFF000000u;
    // Each distinct row is computed once into a small buffer that stays in
    // cache, and copied from there (in wide stores) to every row that has it.
    made_.assign(l.rows, false);
    rowPixels_.resize(size_t(l.rows) * size_t(cols));
    const size_t unit = l.wide ? 2 : 1;
    const uint32_t* out = out_.data();
    for (int y = 0; y < rows; ++y) {
        const uint16_t r = Load<uint16_t>(t + l.rowOf + size_t(y0 + y) * 2);
        uint32_t* d = rowPixels_.data() + size_t(r) * size_t(cols);
        if (!made_[r]) {
            made_[r] = true;
            const unsigned char* idx = t + l.index + (size_t(r) * l.width + size_t(x0)) * unit;
            if (l.wide) {
                for (int x = 0; x < cols; ++x)
                    d[x] = out[Load<uint16_t>(idx + size_t(x) * 2)];
            } else {
                for (int x = 0; x < cols; ++x)
                    d[x] = out[idx[x]];
            }
        }
        std::memcpy(bits + ptrdiff_t(y) * stride, d, bytes);
    }
}

void CLightTables::Clear() {
    bytes_.clear();
    byHash_.clear();
    count_ = 0;
}

}  // namespace editors
