#pragma once
// What the update service knows of one product: the answer of the service
// and the state of its list item.
#include <string>

namespace update {

// The state of one list item.
enum UpdateItemStatus : int {
    kItemLess = 0,
    kItemNeedUpdate = 1,
    kItemNeedUpdateToo = 2,
    kItemDownloadWait = 3,
    kItemDownloading = 4,
    kItemDownloaded = 5,
    kItemUpdating = 6,
    kItemUpToDate = 7,
    kItemFailed = 8,
};

// The state of the whole window.
enum UpdateWindowStatus : int {
    kWindowChecking = 0,
    kWindowHaveUpdates = 1,
    kWindowNoAnswer = 2,
    kWindowUpdating = 3,
    kWindowLatest = 4,
};

struct UpdateInfo {
    int status = kItemUpToDate;
    int deviceId = 0;  // 1: an application package, opened by the desktop
    std::string name;  // the type code; the answer's "name" only tells success
    std::string currentVersionText;
    std::string newVersionName;
    std::string newVersionText;
    std::string downloadUrl;
    std::string downloadFile;
};

// Whether a status counts as an update on offer (check box offered).
inline bool OffersUpdate(int status) {
    return status == kItemNeedUpdate || status == kItemNeedUpdateToo;
}

}  // namespace update
