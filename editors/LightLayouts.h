#pragma once
// Which lighting controls a device kind offers in each mode: one table per
// device type code, a preamble applied first and then the row of the mode.
// Pure data and lookups; the lighting editor (CLightControlUI) applies them.
#include <cstdint>
#include <vector>

namespace editors {

// The six areas every row sets, by their layout controls.
enum LightPart : uint8_t {
    kPartSevenColour = 1,  // "deng_7color_check"
    kPartColour = 2,       // "deng_color_layout"
    kPartPalette = 4,      // "colorpallet_layout"
    kPartBrightness = 8,   // "deng_light_layout"
    kPartSpeed = 16,       // "deng_speed_layout"
    kPartDirection = 32,   // "deng_fx_layout"
};
inline constexpr uint8_t kAllParts = 63;
inline constexpr uint8_t kColourParts = kPartSevenColour | kPartColour | kPartPalette;

// The control name of one part.
const char* LightPartControl(LightPart part);

enum class LayoutOp : uint8_t {
    Show,
    Hide,
    Enable,
    Disable,
    Page,      // select page `page` of a tab layout
    Caption,   // the control's text becomes the language key `text`
    SameMode,  // the same-mode button, shown while synchronisation is available
};

struct LayoutStep {
    const char* control;
    LayoutOp op;
    int page = 0;
    const char* text = nullptr;
};

struct LayoutRow {
    std::vector<int> modes;  // empty: every mode no other row names
    uint8_t enabled = 0;     // the parts enabled; the other parts of `parts` disabled
    uint8_t parts = kAllParts;
    std::vector<LayoutStep> steps;
};

struct LayoutTable {
    std::vector<int> typeCodes;
    std::vector<LayoutStep> preamble;
    std::vector<LayoutRow> rows;
};

// The table of a device type code (receiver codes count as their cable
// kinds'); nullptr for a code without one.
const LayoutTable* LightLayoutFor(int typeCode);
// The row of a mode: the one that names it, else the table's "any other" row.
const LayoutRow& LightLayoutRow(const LayoutTable& table, int mode);

}  // namespace editors
