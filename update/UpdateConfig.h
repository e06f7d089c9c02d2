#pragma once
// Where the update service is and whom to trust: "update.config" in the
// user's configuration folder, each member falling back to the copy in the
// default data folder. BROMMELIVANTOS_UPDATE_URL, BROMMELIVANTOS_UPDATE_CA
// and BROMMELIVANTOS_UPDATE_KEY override the address, the CA file and the
// public key (a mirror of one's own, tests).
#include <string>

namespace update {

inline constexpr const char* kUpdateConfigName = "update.config";

struct UpdateConfig {
    std::string serviceUrl;  // host and path joined
    std::string caFile;      // empty: the system's certificate store
    std::string publicKey;   // PEM text, base64 of the raw key, or a file holding either
};

// Reads the two files (paths given, for tests) and applies the environment.
UpdateConfig ReadUpdateConfig(const std::string& userFile, const std::string& defaultFile);
// The same from the usual places.
UpdateConfig ReadUpdateConfig();

}  // namespace update
