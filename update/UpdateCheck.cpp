/*
 * Builds the form body for one update question, sends it through CHttpClient and turns the answer
 * into an UpdateInfo. When there is no usable answer it falls back to a preliminary record that
 * shows the entry as up to date. CheckEntry ties one entry to the configured service and reports
 * whether the service was unreachable. CheckOutcome folds the item statuses and the failure count
 * into one window status.
 */
#include "update/UpdateCheck.h"

#include <cstdio>
#include <span>
#include <vector>

#include "update/UpdateAnswer.h"
#include "update/UpdateConfig.h"

namespace update {

std::string RequestText(const std::string& appKey, int version, bool firmware) {
    char number[32];
    // Firmware version 261 is sent as "105"; the application's 261 is sent as "261".
    if (firmware)
        std::snprintf(number, sizeof number, "%x", unsigned(version));
    else
        std::snprintf(number, sizeof number, "%d", version);
    return "app_key=" + appKey + "&version=" + number;
}

UpdateInfo CheckForUpdates(CHttpClient& client, const std::string& serviceUrl,
                           const std::string& caFile, const std::string& appKey, int version,
                           bool firmware) {
    // Settings are reset before the CA file is set, so nothing left by an earlier request carries
    // over.
    client.ResetHttpSettings();
    client.Settings().caFile = caFile;
    const std::string text = RequestText(appKey, version, firmware);
    // The terminating zero byte goes out with the body and is counted.
    const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(text.c_str()),
                                        text.size() + 1);
    std::vector<char> buffer(kAnswerBufferSize, '\0');
    const int n = client.HttpRequest("POST", serviceUrl, body, buffer);
    UpdateInfo info;
    if (n <= 0) {
        // A return of 0 leaves the buffer holding whatever text was stored, such as the no-link
        // text. A return of -1 gives an empty name, which callers treat as no answer.
        info.name = n == 0 ? std::string(buffer.data()) : std::string();
        return info;
    }
    // A cut-off answer counts as no answer, whatever its first bytes would parse to.
    if (client.ResponseTruncated()) return info;
    const UpdateAnswer answer = ParseUpdateAnswer(std::string_view(buffer.data(), size_t(n)));
    if (!answer.valid) return info;
    return InfoFromAnswer(answer, version, firmware);
}

UpdateInfo PreliminaryInfo(const UpdateEntry& entry, const std::string& updateFolder) {
    UpdateInfo info;
    info.status = kItemUpToDate;
    info.name = entry.typeCode;
    info.currentVersionText =
        IsFirmware(entry) ? VersionText(entry.version, true) : std::string(entry.versionText);
    info.downloadFile = updateFolder + entry.typeCode;
    return info;
}

UpdateInfo CheckEntry(CHttpClient& client, const UpdateConfig& config, const UpdateEntry& entry,
                      const std::string& updateFolder, bool* unreachable) {
    // No service configured: nothing is asked, and nothing goes out.
    if (config.serviceUrl.empty()) {
        *unreachable = true;
        return PreliminaryInfo(entry, updateFolder);
    }
    UpdateInfo info = CheckForUpdates(client, config.serviceUrl, config.caFile, MakeAppKey(entry),
                                      entry.version, IsFirmware(entry));
    *unreachable = info.name == kNoLinkServer;
    if (*unreachable) info.name.clear();
    if (info.name.empty()) info = PreliminaryInfo(entry, updateFolder);
    // Whatever name the answer gave, the item shows its entry's type code, and the download file
    // takes the extension of the offered URL.
    info.name = entry.typeCode;
    info.downloadFile = DownloadFileFor(updateFolder, entry.typeCode, info.downloadUrl);
    // An up-to-date item offers no new version text.
    if (info.status == kItemUpToDate) info.newVersionText.clear();
    return info;
}

bool OffersChoice(int status) {
    return status != kItemUpToDate && status != kItemLess;
}

int CheckOutcome(const std::vector<UpdateInfo>& items, int failures) {
    for (const UpdateInfo& i : items)
        if (OffersChoice(i.status)) return kWindowHaveUpdates;
    // Zero items with zero failures also give the no-answer status.
    return size_t(failures) == items.size() ? kWindowNoAnswer : kWindowLatest;
}

}  // namespace update
