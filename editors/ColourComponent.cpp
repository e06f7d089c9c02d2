/*
 * Parses a typed colour component: leading spaces, an optional sign and the leading digits are
 * read, and anything after the digits is ignored. The value is held to 0..255, and `shown` is set
 * only where the edit must change.
 */
#include "editors/ColourComponent.h"

#include <algorithm>
#include <cctype>

namespace editors {

TypedComponent ParseColourComponent(std::string_view text) {
    if (text.empty()) return {0, "0"};
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    bool digits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        // The value stops at 1000, so a long run of digits cannot overflow; "99999" becomes 1000
        // and then {255, "255"}.
        value = std::min(value * 10 + (text[i] - '0'), 1000L);
    }
    if (!digits) return {0, {}};
    // A negative number is held at 0, not wrapped into the byte.
    if (negative && value > 0) return {0, "0"};
    if (value > 255) return {255, "255"};
    return {uint8_t(value), {}};
}

}  // namespace editors
