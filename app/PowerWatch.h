#pragma once
// Suspend and resume from logind on the system bus. PrepareForSleep becomes
// WM_POWERBROADCAST for the window (true: PBT_APMSUSPEND, false:
// PBT_APMRESUMEAUTOMATIC). While the program runs it holds a "delay" sleep
// inhibitor (Inhibit("sleep", ..., "delay"), a descriptor that holds the
// system's sleep back while it is open): on PrepareForSleep(true) it is let
// go once no work that must not be cut off runs (a profile on its way to a
// device), kReleaseBoundMs at most, and it is taken again after the resume.
// Without a system bus (or logind) nothing arrives, no inhibitor is held and
// the power gate simply stays open.
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace ui {
class CWindowWnd;
}

namespace app {

class CPowerWatch : public QObject {
    Q_OBJECT
  public:
    // logind lets a delay inhibitor hold sleep back for 5 s by default
    // (InhibitDelayMaxSec); the wait for running work ends before that.
    static constexpr int kReleaseBoundMs = 4000;
    static constexpr int kReleasePollMs = 20;

    // `busy` says whether work runs that the system must not sleep in.
    CPowerWatch(ui::CWindowWnd* window, std::function<bool()> busy);
    bool IsWatching() const { return watching_; }
    // Whether the sleep inhibitor is held now.
    bool HoldsInhibitor() const { return inhibitor_.isValid(); }
    // Between PrepareForSleep(true) and PrepareForSleep(false).
    bool IsSleeping() const { return sleeping_; }

  private slots:
    void OnPrepareForSleep(bool sleeping);

  private:
    // Asks logind for the inhibitor without waiting for the answer.
    void TakeInhibitor();
    // Lets the inhibitor go when nothing is busy or the bound has passed;
    // otherwise looks again after kReleasePollMs.
    void ReleaseWhenIdle();

    ui::CWindowWnd* window_;
    std::function<bool()> busy_;
    bool watching_ = false;
    bool sleeping_ = false;
    bool taking_ = false;
    QDBusUnixFileDescriptor inhibitor_;
    QElapsedTimer releaseClock_;
    QTimer releaseTimer_;
};

}  // namespace app
