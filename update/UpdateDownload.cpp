/*
 * Downloads a package and keeps it only when its detached signature, fetched from the URL plus
 * ".sig", verifies against a loaded public key.
 */
#include "update/UpdateDownload.h"

#include <unistd.h>

namespace update {

VerifiedDownload DownloadVerified(CHttpClient& client, const CPublicKey& key,
                                  const std::string& url, const std::string& file,
                                  const DownloadProgress& progress) {
    VerifiedDownload v;
    if (!key.IsLoaded()) {
        // Without the maker's key nothing can be trusted: nothing is fetched.
        v.reason = "no public key configured";
        // progress(0, 0) reports the break-off in the same way as DownloadFile does.
        if (progress) progress(0, 0);
        return v;
    }
    const DownloadResult r = client.DownloadFile(url, file, progress);
    // An incomplete download has already had its file removed by DownloadFile.
    if (!r.complete) {
        v.reason = r.reason;
        return v;
    }
    const std::optional<std::string> signature =
        client.FetchSmall(url + ".sig", kMaxSignatureFetch);
    if (!signature) {
        v.reason = "no signature";
    } else if (!key.VerifyFile(file, *signature)) {
        v.reason = "the signature does not match";
    } else {
        v.ok = true;
        v.signature = *signature;
        return v;
    }
    // Both signature failures delete the completed file, so no unverified package stays on disk.
    unlink(file.c_str());
    return v;
}

}  // namespace update
