/*
 * Builds the update service address, CA file and public key from a user JSON file, whose text
 * members win over those of a default file. Non-empty environment variables then replace each
 * result.
 */
#include "update/UpdateConfig.h"

#include <json/value.h>

#include <cstdlib>

#include "platform/Folders.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace update {
namespace {

// The user's member when it is a text, else the default's.
std::string Pick(const Json::Value& user, const Json::Value& fallback, const char* key) {
    // A user member of any type other than text falls back to the default file.
    const Json::Value& u = profiles::json::Member(user, key);
    if (u.isString()) return u.asString();
    return profiles::json::String(profiles::json::Member(fallback, key));
}

// The host (with or without a scheme) and the path as one address; empty
// when no host is named.
std::string JoinUrl(std::string host, const std::string& path) {
    if (host.find("://") == std::string::npos) host = "https://" + host;
    const size_t authority = host.find("://") + 3;
    while (host.size() > authority && host.back() == '/')
        host.pop_back();
    if (host.size() == authority) return {};
    if (!path.empty() && path.front() != '/') host += '/';
    return host + path;
}

void Override(std::string& value, const char* variable) {
    const char* v = std::getenv(variable);
    // An unset or empty variable keeps the value from the files.
    if (v && *v) value = v;
}

}  // namespace

UpdateConfig ReadUpdateConfig(const std::string& userFile, const std::string& defaultFile) {
    profiles::CJsonFile files;
    const Json::Value user = files.ReadJsonFile(userFile);
    const Json::Value fallback = files.ReadJsonFile(defaultFile);
    UpdateConfig c;
    c.serviceUrl =
        JoinUrl(Pick(user, fallback, "ServiceHost"), Pick(user, fallback, "ServicePath"));
    c.caFile = Pick(user, fallback, "CAFile");
    c.publicKey = Pick(user, fallback, "PublicKey");
    // The overrides come after the join, so the URL variable replaces the whole address rather
    // than only the host.
    Override(c.serviceUrl, "BROMMELIVANTOS_UPDATE_URL");
    Override(c.caFile, "BROMMELIVANTOS_UPDATE_CA");
    Override(c.publicKey, "BROMMELIVANTOS_UPDATE_KEY");
    return c;
}

UpdateConfig ReadUpdateConfig() {
    return ReadUpdateConfig(
        platform::ConfigHomeFolder() + profiles::kAppDataFolderName + "/" + kUpdateConfigName,
        profiles::GetDefaultDataFolder() + kUpdateConfigName);
}

}  // namespace update
