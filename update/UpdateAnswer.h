#pragma once
// The update service's answer: a JSON object read with type checks. A
// member of the wrong type makes the whole answer malformed; "version"
// given as a whole number is read as its text.
#include <cstdint>
#include <string>
#include <string_view>

#include "update/UpdateTypes.h"

namespace update {

struct UpdateAnswer {
    bool valid = false;  // parsed, and every member had its type
    std::string name;
    std::string path;
    std::string versionName;
    std::string version;
    int deviceId = 0;
};

UpdateAnswer ParseUpdateAnswer(std::string_view text);

// Leading digits of `text` in base 16 or 10 (hex may start with "0x");
// blanks before them are skipped, anything else gives 0.
uint64_t ParseUnsigned(std::string_view text, int base);

// The record of an entry from a valid answer: versions as texts, status 1
// when the offered version is above the entry's, else 7.
UpdateInfo InfoFromAnswer(const UpdateAnswer& answer, int version, bool firmware);

}  // namespace update
