#pragma once
// "updatetime.config" in the application data root: the local date of the
// last update check, {"updatelasttime": {"value": "Y-M-D"}} without leading
// zeros.
#include <ctime>
#include <string>

namespace update {

inline constexpr const char* kLastCheckFileName = "updatetime.config";

// "%d-%d-%d" of year, month and day of a local time.
std::string DateText(std::time_t when);
std::string TodayText();

// The stored date; empty when the file or the value is missing or no text.
std::string ReadLastCheckDate(const std::string& appDataRoot);
// Writes the date; false when the file could not be written.
bool WriteLastCheckDate(const std::string& appDataRoot, const std::string& date);

}  // namespace update
