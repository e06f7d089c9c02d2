#pragma once
// A red, green or blue component typed into a colour edit, as the lighting
// editor and the colour picker read it.
#include <cstdint>
#include <string>
#include <string_view>

namespace editors {

// The decimal number at the start of the text (0 when there is none), held
// to 0..255. `shown` is what the edit shows afterwards when it must change:
// "255" above the range, "0" for an empty or negative text; empty when the
// text stays.
struct TypedComponent {
    uint8_t value = 0;
    std::string shown;
};
TypedComponent ParseColourComponent(std::string_view text);

}  // namespace editors
