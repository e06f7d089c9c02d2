/*
 * Reads and writes the local date of the last update check as a small JSON file under the
 * application data root. Dates are taken from the local calendar and written without zero padding.
 */
#include "update/LastCheck.h"

#include <json/value.h>

#include <cstdio>

#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace update {

std::string DateText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

std::string TodayText() {
    return DateText(std::time(nullptr));
}

std::string ReadLastCheckDate(const std::string& appDataRoot) {
    const Json::Value root = profiles::CJsonFile().ReadJsonFile(appDataRoot + kLastCheckFileName);
    using profiles::json::Member;
    return profiles::json::String(Member(Member(root, "updatelasttime"), "value"));
}

bool WriteLastCheckDate(const std::string& appDataRoot, const std::string& date) {
    // The file is rewritten holding only this member, so any other members it had are dropped.
    Json::Value root(Json::objectValue);
    root["updatelasttime"]["value"] = date;
    return profiles::CJsonFile().WriteJsonFile(appDataRoot + kLastCheckFileName, root);
}

}  // namespace update
