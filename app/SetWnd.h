#pragma once
// The settings window: the language list, the start with the desktop
// session (the user's autostart entry) and the update list. The update
// service's threads tell the window of every change through IUpdateView;
// the window moves that to its own thread and shows the service's snapshot.
#include <memory>
#include <vector>

#include "app/Language.h"
#include "ui/Window.h"
#include "update/UpdateRunner.h"
#include "update/UpdateService.h"

namespace app {

class CUpdateInfoListItemUI;

class CSetWnd : public ui::WindowImplBase, public update::IUpdateView {
  public:
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;

    CSetWnd();
    ~CSetWnd() override;

    std::string GetWindowClassName() const override { return "SetWnd"; }
    std::string GetSkinFile() override { return "setwnd.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                    bool& handled) override;

    void SetDpi(int dpi);
    int GetDpi() const { return dpi_; }
    // The main window and the current language; fills the language list.
    void SetMainWindow(ui::CWindowWnd* main, int languageIndex);
    int LanguageIndex() const { return languageIndex_; }

    // What the update service asks about and where it goes; set before the
    // window's first layout ("windowinit" starts the service). Without a
    // setup the configuration and the user's folders are used.
    void SetUpdateEntries(std::vector<update::UpdateEntry> entries);
    void SetUpdateSetup(update::UpdateServiceSetup setup);
    update::CUpdateService* UpdateService() { return service_.get(); }
    void StartUpdateService();
    void StopUpdateService();

    // IUpdateView (any thread).
    void OnUpdateChanged() override;
    void OnUpdateStartFailed() override;

  protected:
    ui::LRESULT OnClose(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, bool& handled) override;
    ui::LRESULT OnSysCommand(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, bool& handled) override;

  private:
    void FillLanguageList();
    // The autostart option shows whether the entry is there; a change writes
    // or removes it, and the option goes back when that fails.
    void ShowAutostart();
    void OnAutostartChanged(ui::CControlUI* option);
    void OnUpdateControl(ui::TNotifyUI& msg);
    void ShowUpdateSnapshot();
    void SetUpdateStatus(int status, const std::string& date);
    CUpdateInfoListItemUI* ListItem(int index) const;
    // Stops the service and closes, whatever the items are doing.
    void StopAndClose();

    ui::CWindowWnd* main_ = nullptr;
    int languageIndex_ = -1;
    int dpi_ = 96;
    bool filling_ = false;
    bool showing_ = false;
    bool forceClose_ = false;
    int shownWindowStatus_ = -1;
    ui::CControlUI* statusText_ = nullptr;
    ui::CControlUI* statusRing_ = nullptr;
    ui::CControlUI* statusImage_ = nullptr;
    std::unique_ptr<update::UpdateServiceSetup> setup_;
    update::CProcessRunner runner_;
    std::unique_ptr<update::CUpdateService> service_;
};

}  // namespace app
