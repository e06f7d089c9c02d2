#pragma once
// The update service of the settings window: the check, download and install
// threads and the state they share with the window (one record per list
// item, the window status, the download request, the external update mark).
//
// Threads never touch controls: each change is made here under the lock and
// announced through IUpdateView::OnUpdateChanged, which the window moves to
// its own thread and answers by reading Snapshot(). Stop sets the three stop
// events (transfers and waits end at once) and joins every thread.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/WorkerThread.h"
#include "update/Signature.h"
#include "update/UpdateConfig.h"
#include "update/UpdateEntries.h"
#include "update/UpdateRunner.h"
#include "update/UpdateTypes.h"

namespace update {

struct UpdateItem {
    UpdateInfo info;
    bool checked = false;
    bool checkEnabled = false;
    int percent = 0;  // the progress shown while downloading or updating
};

struct UpdateSnapshot {
    std::vector<UpdateItem> items;
    int windowStatus = -1;      // -1 until the checker begins
    bool updateButton = false;  // "update_fw_and_ap" shown and enabled
    std::string lastCheckDate;
};

class IUpdateView {
  public:
    virtual ~IUpdateView() = default;
    // The snapshot changed (any thread).
    virtual void OnUpdateChanged() = 0;
    // An updater could not be started ("Update failed!"; any thread).
    virtual void OnUpdateStartFailed() = 0;
};

struct UpdateTimings {
    int idlePollMs = 200;        // the downloader waiting for a request
    int afterDownloadMs = 4000;  // pause after each download
    int beforeInstallMs = 1000;  // pause before an update starts
    int installPollMs = 16;      // the installer's round
    int reportGraceMs = 3000;    // wait for the updater's final report
    int maxUpdaterRuns = 3;      // runs of an updater that never reports
};

struct UpdateServiceSetup {
    std::vector<UpdateEntry> entries;
    UpdateConfig config;
    std::string appDataRoot;   // "updatetime.config" lives here
    std::string updateFolder;  // downloads go here
    UpdateTimings timings;
};

// The updater's report codes.
enum UpdateProgressCode {
    kProgressFinished = 1,
    kProgressReport = 2,
    kProgressFailed = 3,
    kProgressPercent = 4
};

class CUpdateService {
  public:
    CUpdateService(UpdateServiceSetup setup, IUpdateView* view, IUpdateRunner* runner);
    ~CUpdateService();
    CUpdateService(const CUpdateService&) = delete;
    CUpdateService& operator=(const CUpdateService&) = delete;

    // Reads (or creates) the last-check date and starts the three threads.
    void StartUpdateService();
    // Sets the stop events and joins the threads.
    void StopUpdateService();
    bool IsRunning() const { return checker_.IsRunning(); }

    // --- the window's side (its own thread) ---------------------------------
    void SetChecked(int index, bool checked);
    // Checked items on offer wait for download; unchecked ones are locked;
    // the download request is raised.
    void ConfirmUpdate();
    // A report of the external updater about the item being updated.
    void OnUpdateProgress(int code, int value);
    // False while an item is busy (status 0, 3, 4, 5 or 6).
    bool CanClose() const;
    UpdateSnapshot Snapshot() const;

  private:
    enum class ExternalRun { Cleared, Running, Failed };

    void CheckerThread(platform::StopEvent& stop);
    void DownloaderThread(platform::StopEvent& stop);
    void InstallerThread(platform::StopEvent& stop);

    void ShowAnswer(size_t k, UpdateInfo info);
    void OfferUpdates(int failures);
    void DownloadItem(size_t k, platform::StopEvent& stop);
    bool DownloadAndVerify(size_t k, platform::StopEvent& stop);
    // One pass of the installer over the checked items.
    void InstallRound(platform::StopEvent& stop);
    void StartInstall(size_t k, platform::StopEvent& stop);
    void RunExternal(size_t k, platform::StopEvent& stop);
    bool StillVerified(size_t k) const;
    void WaitForReport(platform::StopEvent& stop);

    // Under the lock.
    void SetStatusLocked(size_t k, int status);
    void Changed();

    UpdateServiceSetup setup_;
    IUpdateView* view_;
    IUpdateRunner* runner_;
    CPublicKey key_;

    mutable std::mutex mutex_;
    UpdateSnapshot state_;
    std::vector<std::string> signatures_;  // per item, of its verified download
    int current_ = -1;                     // the item being updated
    ExternalRun external_ = ExternalRun::Cleared;
    int runs_ = 0;  // runs of the current item's updater
    std::atomic<bool> downloadRequested_{false};

    platform::WorkerThread checker_;
    platform::WorkerThread downloader_;
    platform::WorkerThread installer_;
};

}  // namespace update
