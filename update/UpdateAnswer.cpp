/*
 * Turns the service's JSON answer into an UpdateAnswer with strict member types and reads version
 * numbers as unsigned text in base 10 or 16. It then builds the UpdateInfo record that compares
 * the offered version with the installed one.
 */
#include "update/UpdateAnswer.h"

#include <json/value.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "profiles/JsonFile.h"
#include "update/UpdateEntries.h"

namespace update {
namespace {

// A text member: absent is empty; any other type fails.
bool ReadText(const Json::Value& obj, const char* key, std::string& out) {
    // A missing member reads as null, so it leaves out as it was, which is empty in a fresh
    // answer.
    const Json::Value& v = obj[key];
    if (v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.asString();
    return true;
}

// The version may come as text or as a whole number (read as its text).
bool ReadVersion(const Json::Value& obj, std::string& out) {
    const Json::Value& v = obj["version"];
    // A whole number such as 261 becomes the text "261", while a text passes through ReadText
    // unchanged.
    if (v.isNull() || v.isString()) return ReadText(obj, "version", out);
    if (v.isUInt64()) {
        out = std::to_string(v.asUInt64());
        return true;
    }
    return false;  // negative, fractional, or not a number
}

bool ReadDeviceId(const Json::Value& obj, int& out) {
    const Json::Value& v = obj["device_id"];
    if (v.isNull()) return true;
    if (!v.isInt()) return false;
    out = v.asInt();
    return true;
}

int DigitValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    // 99 is above any base used here, so a non-digit always ends ParseUnsigned's loop.
    return 99;
}

}  // namespace

UpdateAnswer ParseUpdateAnswer(std::string_view text) {
    UpdateAnswer a;
    const Json::Value root = profiles::CJsonFile::ParseJsonText(text);
    if (!root.isObject()) return a;
    a.valid = ReadText(root, "name", a.name) && ReadText(root, "path", a.path) &&
              ReadText(root, "version_name", a.versionName) && ReadVersion(root, a.version) &&
              ReadDeviceId(root, a.deviceId);
    // A partly read answer is wiped, so members read before the bad one never reach the caller.
    if (!a.valid) a = UpdateAnswer{};
    return a;
}

uint64_t ParseUnsigned(std::string_view text, int base) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The prefix is skipped only in base 16, so "0x1A" gives 26 there; in base 10 the loop stops
    // at the x and gives 0.
    if (base == 16 && text.size() > i + 1 && text[i] == '0' && (text[i + 1] | 0x20) == 'x') i += 2;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i]);
        if (d >= base) break;
        // Once value * base + d would pass 2^64 - 1, the result saturates at the maximum, so an
        // overlong version reads as the highest one.
        if (value > (std::numeric_limits<uint64_t>::max() - uint64_t(d)) / uint64_t(base))
            return std::numeric_limits<uint64_t>::max();
        value = value * uint64_t(base) + uint64_t(d);
    }
    return value;
}

UpdateInfo InfoFromAnswer(const UpdateAnswer& answer, int version, bool firmware) {
    UpdateInfo info;
    info.downloadUrl = answer.path;
    info.name = answer.name;
    info.newVersionName = answer.versionName;
    info.deviceId = answer.deviceId;
    info.newVersionText = "V" + answer.version;
    info.currentVersionText = VersionText(version, firmware);
    // For the application the shown new version is its version_name rather than "V" plus the
    // number.
    if (!firmware) info.newVersionText = answer.versionName;
    // Firmware compares in hex: entry version 261 (0x105) against an answer of "106" gives 262, so
    // the item needs an update. A negative entry version counts as 0.
    const uint64_t latest = ParseUnsigned(answer.version, firmware ? 16 : 10);
    info.status = uint64_t(std::max(version, 0)) < latest ? kItemNeedUpdate : kItemUpToDate;
    return info;
}

}  // namespace update
