/*
 * Runs the update service's three threads over one shared, mutex-guarded state. The checker adds
 * an item per setup entry, queries each one and then offers choices. ConfirmUpdate, from the
 * window, marks the checked items waiting and raises downloadRequested_. The downloader then
 * fetches and verifies them one at a time and keeps each signature. The installer polls for the
 * first checked item ready to install, verifies it again, and runs its updater or opens its
 * package; reports through OnUpdateProgress move it on.
 */
#include "update/UpdateService.h"

#include <algorithm>
#include <chrono>

#include "platform/Debug.h"
#include "update/HttpClient.h"
#include "update/LastCheck.h"
#include "update/UpdateCheck.h"
#include "update/UpdateDownload.h"

namespace update {
namespace {

// Closing is refused before an item's answer arrives (0) and from waiting for download through
// updating.
bool IsBusy(int status) {
    return status == kItemLess || status == kItemDownloadWait || status == kItemDownloading ||
           status == kItemDownloaded || status == kItemUpdating;
}

}  // namespace

CUpdateService::CUpdateService(UpdateServiceSetup setup, IUpdateView* view, IUpdateRunner* runner)
    : setup_(std::move(setup)), view_(view), runner_(runner) {
    // An empty key is never loaded; a failed load is only logged, and key_ is what StillVerified
    // checks every file against before it runs.
    if (!setup_.config.publicKey.empty() && !key_.Load(setup_.config.publicKey))
        platform::DebugOut("update: the public key could not be read; nothing will be run");
}

CUpdateService::~CUpdateService() {
    // The threads are joined here so that none of them outlives the this its lambda captured.
    StopUpdateService();
}

void CUpdateService::StartUpdateService() {
    // Only the checker is tested, so a second start while it still runs starts nothing.
    if (checker_.IsRunning()) return;
    std::string date = ReadLastCheckDate(setup_.appDataRoot);
    // On the very first start, today's date is stored so there is a date to show; a failed write
    // is ignored.
    if (date.empty()) {
        date = TodayText();
        (void)WriteLastCheckDate(setup_.appDataRoot, date);
    }
    {
        std::lock_guard lock(mutex_);
        state_.lastCheckDate = date;
    }
    checker_.Start("update check", [this](platform::StopEvent& s) { CheckerThread(s); });
    downloader_.Start("update download", [this](platform::StopEvent& s) { DownloaderThread(s); });
    installer_.Start("update install", [this](platform::StopEvent& s) { InstallerThread(s); });
}

void CUpdateService::StopUpdateService() {
    // All three first, so that no thread waits for another's join.
    checker_.RequestStop();
    downloader_.RequestStop();
    installer_.RequestStop();
    checker_.Stop(100);
    downloader_.Stop(100);
    installer_.Stop(100);
}

// Every caller here calls this after releasing mutex_, so a view that reads Snapshot from within
// it does not block on the non-recursive mutex.
void CUpdateService::Changed() {
    if (view_) view_->OnUpdateChanged();
}

// The caller holds mutex_. Setting the same status again does nothing, so progress is not reset;
// entering Downloading or Updating resets it to 0.
void CUpdateService::SetStatusLocked(size_t k, int status) {
    UpdateItem& item = state_.items[k];
    if (item.info.status == status) return;
    item.info.status = status;
    if (status == kItemDownloading || status == kItemUpdating) item.percent = 0;
}

// ---- the checker ---------------------------------------------------------

void CUpdateService::CheckerThread(platform::StopEvent& stop) {
    {
        std::lock_guard lock(mutex_);
        // Every entry gets a preliminary item before any query so the list can be shown;
        // signatures_ is sized to match, so index k is valid in both.
        state_.windowStatus = kWindowChecking;
        for (const UpdateEntry& e : setup_.entries)
            state_.items.push_back(UpdateItem{PreliminaryInfo(e, setup_.updateFolder)});
        signatures_.assign(setup_.entries.size(), {});
    }
    Changed();
    int failures = 0;
    CHttpClient client(&stop);
    for (size_t k = 0; k < setup_.entries.size(); ++k) {
        bool unreachable = false;
        UpdateInfo info =
            CheckEntry(client, setup_.config, setup_.entries[k], setup_.updateFolder, &unreachable);
        // A stop during a query returns without ShowAnswer or OfferUpdates, so the window status
        // stays at Checking.
        if (stop.IsSet()) return;
        platform::DebugOutF("update: %s checked, status %d%s", info.name.c_str(), info.status,
                            unreachable ? " (service not reached)" : "");
        failures += unreachable ? 1 : 0;
        ShowAnswer(k, std::move(info));
    }
    OfferUpdates(failures);
}

void CUpdateService::ShowAnswer(size_t k, UpdateInfo info) {
    // Each answer, reached or not, rewrites the stored and shown last-check date.
    const std::string today = TodayText();
    (void)WriteLastCheckDate(setup_.appDataRoot, today);
    {
        std::lock_guard lock(mutex_);
        UpdateItem& item = state_.items[k];
        item.info = std::move(info);
        item.checkEnabled = false;
        state_.lastCheckDate = today;
    }
    Changed();
}

// Once all answers are in, each item's box is enabled by OffersChoice and ticked when enabled; the
// window status comes from CheckOutcome over copies of all infos plus the count of unreachable
// entries.
void CUpdateService::OfferUpdates(int failures) {
    {
        std::lock_guard lock(mutex_);
        std::vector<UpdateInfo> infos;
        for (UpdateItem& item : state_.items) {
            infos.push_back(item.info);
            item.checkEnabled = OffersChoice(item.info.status);
            if (item.checkEnabled) item.checked = true;
        }
        state_.windowStatus = CheckOutcome(infos, failures);
        state_.updateButton = state_.windowStatus == kWindowHaveUpdates;
    }
    Changed();
}

// ---- the window's side ------------------------------------------------------

void CUpdateService::SetChecked(int index, bool checked) {
    {
        std::lock_guard lock(mutex_);
        if (index < 0 || size_t(index) >= state_.items.size()) return;
        UpdateItem& item = state_.items[size_t(index)];
        // A locked box ignores the click, and the button follows whether any item is still
        // checked.
        if (!item.checkEnabled) return;
        item.checked = checked;
        state_.updateButton = std::any_of(state_.items.begin(), state_.items.end(),
                                          [](const UpdateItem& i) { return i.checked; });
    }
    Changed();
}

void CUpdateService::ConfirmUpdate() {
    {
        std::lock_guard lock(mutex_);
        for (size_t k = 0; k < state_.items.size(); ++k) {
            UpdateItem& item = state_.items[k];
            // Unchecked items are locked. A checked item that is not on offer, such as a Failed
            // one, keeps its status and box; the downloader also takes checked Failed items, so it
            // is retried.
            if (!item.checked) {
                item.checkEnabled = false;
                continue;
            }
            if (OffersUpdate(item.info.status)) {
                SetStatusLocked(k, kItemDownloadWait);
                item.checkEnabled = false;
            }
        }
        state_.updateButton = false;
    }
    downloadRequested_.store(true);
    Changed();
}

bool CUpdateService::CanClose() const {
    std::lock_guard lock(mutex_);
    return std::none_of(state_.items.begin(), state_.items.end(),
                        [](const UpdateItem& i) { return IsBusy(i.info.status); });
}

UpdateSnapshot CUpdateService::Snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void CUpdateService::OnUpdateProgress(int code, int value) {
    {
        std::lock_guard lock(mutex_);
        // Reports apply to current_, which StartInstall sets; before any install it is -1 and
        // reports are dropped. Unknown codes also return without notifying the view.
        if (current_ < 0 || size_t(current_) >= state_.items.size()) return;
        const size_t k = size_t(current_);
        UpdateItem& item = state_.items[k];
        switch (code) {
            case kProgressFinished: {
                // External_ is cleared so that WaitForReport returns and no rerun happens. If no
                // other checked item is pending, every item not yet up to date is ticked again.
                // For example, two finished items and one still at NeedUpdate give HaveUpdates
                // with that one ticked; with none left, the result is Latest.
                item.info.currentVersionText = item.info.newVersionText;
                item.info.newVersionText.clear();
                SetStatusLocked(k, kItemUpToDate);
                item.checkEnabled = false;
                external_ = ExternalRun::Cleared;
                const bool othersPending =
                    std::any_of(state_.items.begin(), state_.items.end(), [](const UpdateItem& i) {
                        return i.checked && i.info.status != kItemUpToDate;
                    });
                if (othersPending) break;
                bool any = false;
                for (UpdateItem& other : state_.items) {
                    if (other.info.status == kItemUpToDate) continue;
                    other.checked = true;
                    any = true;
                }
                state_.windowStatus = any ? kWindowHaveUpdates : kWindowLatest;
                break;
            }
            case kProgressReport:
                // A plain report changes the status only after a Failed report has marked this
                // run.
                if (external_ == ExternalRun::Failed) SetStatusLocked(k, kItemFailed);
                break;
            case kProgressFailed:
                // Failed ends WaitForReport, and the Failed status makes the downloader take the
                // item again on the next request.
                external_ = ExternalRun::Failed;
                SetStatusLocked(k, kItemFailed);
                break;
            case kProgressPercent:
                // Out-of-range values are pinned, so 130 shows as 100 and -5 as 0.
                item.percent = std::clamp(value, 0, 100);
                break;
            default:
                return;
        }
    }
    Changed();
}

// ---- the downloader -----------------------------------------------------------

void CUpdateService::DownloaderThread(platform::StopEvent& stop) {
    while (!stop.IsSet()) {
        // Without a request the downloader polls every idlePollMs; with one it makes a single pass
        // over all items, then lowers the request.
        if (!downloadRequested_.load()) {
            stop.SleepFor(setup_.timings.idlePollMs);
            continue;
        }
        for (size_t k = 0;; ++k) {
            bool take = false;
            {
                std::lock_guard lock(mutex_);
                // The size is read under the lock for each index. Taking an item marks it
                // Downloading and the window Updating before the download runs outside the lock.
                if (k >= state_.items.size()) break;
                const UpdateItem& item = state_.items[k];
                take = item.checked &&
                       (item.info.status == kItemDownloadWait || item.info.status == kItemFailed);
                if (take) {
                    SetStatusLocked(k, kItemDownloading);
                    state_.windowStatus = kWindowUpdating;
                }
            }
            if (!take) continue;
            Changed();
            DownloadItem(k, stop);
            // A stop during the pause after a download ends the thread without lowering the
            // request.
            if (stop.SleepFor(setup_.timings.afterDownloadMs)) return;
        }
        downloadRequested_.store(false);
    }
}

void CUpdateService::DownloadItem(size_t k, platform::StopEvent& stop) {
    const bool ok = DownloadAndVerify(k, stop);
    {
        std::lock_guard lock(mutex_);
        SetStatusLocked(k, ok ? kItemDownloaded : kItemFailed);
        if (ok) state_.items[k].percent = 100;
    }
    Changed();
}

bool CUpdateService::DownloadAndVerify(size_t k, platform::StopEvent& stop) {
    std::string url, file;
    {
        std::lock_guard lock(mutex_);
        url = state_.items[k].info.downloadUrl;
        file = state_.items[k].info.downloadFile;
        // Clearing the old signature first means a failed retry leaves none for StillVerified to
        // accept.
        signatures_[k].clear();
    }
    CHttpClient client(&stop);
    client.Settings().caFile = setup_.config.caFile;
    int shown = -1;
    const VerifiedDownload v =
        DownloadVerified(client, key_, url, file, [&](double total, double received) {
            // An unknown total gives -1 and is ignored, and repeats of the same whole percent are
            // skipped: with a total of 2000, received 1010 and 1015 both give 50, so the view
            // hears once.
            const int percent = total > 0 ? int(received * 100 / total) : -1;
            if (percent < 0 || percent == shown) return;
            shown = percent;
            {
                std::lock_guard lock(mutex_);
                state_.items[k].percent = percent;
            }
            Changed();
        });
    if (!v.ok) {
        platform::DebugOutF("update: %s not taken: %s", url.c_str(), v.reason.c_str());
        return false;
    }
    std::lock_guard lock(mutex_);
    signatures_[k] = v.signature;
    return true;
}

// ---- the installer --------------------------------------------------------------

void CUpdateService::InstallerThread(platform::StopEvent& stop) {
    // SleepFor returns true once stop is set; until then a round runs every installPollMs.
    while (!stop.SleepFor(setup_.timings.installPollMs))
        InstallRound(stop);
}

void CUpdateService::InstallRound(platform::StopEvent& stop) {
    // The first checked item that is Updating or Downloaded ends the round, so only one install
    // runs at a time and later downloads wait behind an updating item.
    for (size_t k = 0;; ++k) {
        int status = 0;
        bool rerun = false;
        {
            std::lock_guard lock(mutex_);
            if (k >= state_.items.size()) return;
            const UpdateItem& item = state_.items[k];
            if (!item.checked) continue;
            status = item.info.status;
            // A rerun is allowed only for the current item while its updater is still marked
            // Running, that is, after it ended without a final report.
            rerun = external_ == ExternalRun::Running && current_ == int(k);
        }
        if (status == kItemUpdating) {
            // An updater that ended without its final report runs again.
            if (rerun) RunExternal(k, stop);
            return;
        }
        if (status == kItemDownloaded) {
            StartInstall(k, stop);
            return;
        }
    }
}

bool CUpdateService::StillVerified(size_t k) const {
    std::string file, signature;
    {
        std::lock_guard lock(mutex_);
        file = state_.items[k].info.downloadFile;
        signature = signatures_[k];
    }
    // A missing signature (never verified, or cleared by a retry) fails without calling
    // VerifyFile. Otherwise the file is checked again right before use, so a file changed since
    // its download is not run.
    return !signature.empty() && key_.VerifyFile(file, signature);
}

void CUpdateService::StartInstall(size_t k, platform::StopEvent& stop) {
    // A stop during this pause leaves the item Downloaded.
    if (stop.SleepFor(setup_.timings.beforeInstallMs)) return;
    bool package = false;
    {
        std::lock_guard lock(mutex_);
        SetStatusLocked(k, kItemUpdating);
        state_.windowStatus = kWindowUpdating;
        current_ = int(k);
        runs_ = 0;
        package = state_.items[k].info.deviceId == 1;
        // A package (deviceId 1) is left Cleared so InstallRound never reruns it; an updater is
        // marked Running until it reports.
        external_ = package ? ExternalRun::Cleared : ExternalRun::Running;
    }
    Changed();
    if (!package) {
        RunExternal(k, stop);
        return;
    }
    std::string file;
    {
        std::lock_guard lock(mutex_);
        file = state_.items[k].info.downloadFile;
    }
    // If the package fails its check or cannot be opened, it is marked Failed and a notice is
    // shown; otherwise it stays Updating until a report changes it.
    if (!StillVerified(k) || runner_->OpenPackage(file, stop) == RunOutcome::NotStarted) {
        {
            std::lock_guard lock(mutex_);
            SetStatusLocked(k, kItemFailed);
        }
        if (view_) view_->OnUpdateStartFailed();
        Changed();
    }
}

void CUpdateService::RunExternal(size_t k, platform::StopEvent& stop) {
    std::string file;
    bool exhausted = false;
    {
        std::lock_guard lock(mutex_);
        file = state_.items[k].info.downloadFile;
        // With maxUpdaterRuns at 3, runs 0, 1 and 2 start; the fourth call finds 3, starts nothing
        // and fails the item without the start-failed notice.
        exhausted = runs_ >= setup_.timings.maxUpdaterRuns;
        ++runs_;
    }
    const bool startable = !exhausted && StillVerified(k);
    const RunOutcome outcome = startable ? runner_->RunUpdater(file, stop) : RunOutcome::NotStarted;
    if (outcome == RunOutcome::Finished) {
        // After a normal end, the updater gets reportGraceMs to report. If it still counts as
        // Running after that, the item stays Updating and the next round runs it again.
        WaitForReport(stop);
        return;
    }
    // The stop event ended the wait while the updater runs on, so nothing is changed.
    if (outcome == RunOutcome::Stopped) return;
    {
        std::lock_guard lock(mutex_);
        external_ = ExternalRun::Failed;
        SetStatusLocked(k, kItemFailed);
    }
    if (!exhausted && view_) view_->OnUpdateStartFailed();
    Changed();
}

void CUpdateService::WaitForReport(platform::StopEvent& stop) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(setup_.timings.reportGraceMs);
    // External_ is polled every installPollMs until a report moves it off Running, the grace time
    // passes or stop is set.
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(mutex_);
            if (external_ != ExternalRun::Running) return;
        }
        if (stop.SleepFor(setup_.timings.installPollMs)) return;
    }
}

}  // namespace update
