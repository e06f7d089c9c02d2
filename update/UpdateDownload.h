#pragma once
// A package download that counts only when it came whole and its detached
// signature (the URL followed by ".sig") verifies against the maker's key.
// Anything else deletes the file.
#include <string>

#include "update/HttpClient.h"
#include "update/Signature.h"

namespace update {

// A signature is 64 bytes; anything larger is no signature.
inline constexpr size_t kMaxSignatureFetch = 4096;

struct VerifiedDownload {
    bool ok = false;
    std::string signature;  // of the file, for the check before it runs
    std::string reason;     // why not
};

VerifiedDownload DownloadVerified(CHttpClient& client, const CPublicKey& key,
                                  const std::string& url, const std::string& file,
                                  const DownloadProgress& progress);

}  // namespace update
