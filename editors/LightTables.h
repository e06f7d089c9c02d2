#pragma once
// The prepared pixels of the lights a key picture writes itself.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace editors {

// A light's pixel is its tint (colour x coverage x strength) plus the
// opaque pixel below it times (1 - tint alpha). For each light the tables
// hold the (coverage, pixel below) pairs that occur as a palette, one
// palette index per pixel, and each distinct row of indices once (key
// pictures are flat: a 40-row light has a dozen distinct rows). A frame
// computes one pixel per palette entry and writes each distinct row once.
// Nothing in the tables depends on the colour or the strength; the palette's
// "below times (1 - tint alpha)" is kept for the strength last written.
//
// All lights' tables live in one block, in the order they were made (the
// order the panel first paints them), and identical tables are kept once, so
// a frame after an idle pause reads one stretch of memory front to back
// instead of several small allocations per light.
class CLightTables {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Tables for a w x h light from its coverage (w x h bytes, row after
    // row) and the opaque pixels below it (`belowStride` pixels a row).
    // Returns where they are, or kNone for an empty or oversized light.
    uint32_t Add(const uint8_t* cover, const uint32_t* below, size_t belowStride, int w, int h);

    // Writes `cols` x `rows` pixels of the light at `at`, from its column x0
    // and row y0, for `color` (0xRRGGBB) at `strength` (0..255) into `bits`
    // (`stride` bytes a row), which points at the target of pixel (x0, y0).
    void Write(uint32_t at, uint32_t color, uint32_t strength, unsigned char* bits,
               ptrdiff_t stride, int x0, int y0, int cols, int rows);

    // Forgets every table; places returned before are no longer valid.
    void Clear();
    size_t Bytes() const { return bytes_.size(); }
    size_t Count() const { return count_; }  // distinct tables kept

  private:
    void MakePalette(const uint8_t* cover, const uint32_t* below, size_t belowStride, int w, int h);
    void Serialize(int w, int h);
    uint32_t Find(size_t hash) const;
    void UpdateStrength(uint32_t at, uint32_t strength);

    std::vector<unsigned char> bytes_;
    std::unordered_multimap<size_t, uint32_t> byHash_;
    size_t count_ = 0;
    // Scratch space, kept to avoid allocating per light or frame.
    std::unordered_map<uint64_t, uint32_t> pairs_;
    std::vector<uint32_t> belowOf_;  // palette: the pixel below
    std::vector<uint8_t> coverOf_;   // palette: the coverage
    std::vector<uint32_t> index_;    // per pixel
    std::vector<uint16_t> rowOf_;
    std::vector<uint32_t> uniqueRows_;  // first pixel row of each distinct row
    std::vector<unsigned char> key_;    // the shape-independent part being added
    std::vector<uint32_t> out_;
    std::vector<uint32_t> rowPixels_;  // the distinct rows of the light being written
    std::vector<bool> made_;
};

}  // namespace editors
