#pragma once
// One item of the settings window's update list, built from
// "XML\CustomControlXML\device_Update_list_item.xml": the check box with the
// product's name, the current and the offered version, the status text, the
// progress and the "downloaded" mark. It shows an update record; the window
// gives it the record on its own thread.
#include "ui/List.h"
#include "update/UpdateService.h"

namespace app {

inline constexpr const char* kUpdateListItemSkin =
    "XML\\CustomControlXML\\device_Update_list_item.xml";

class CUpdateInfoListItemUI : public ui::CListContainerElementUI {
  public:
    CUpdateInfoListItemUI();
    std::string_view GetClass() const override { return "UpdateInfoListItemUI"; }
    void* GetInterface(std::string_view name) override;
    void PaintBorder(QPainter& p) override;
    void DoEvent(ui::TEventUI& event) override;

    // Shows a record; a status it already shows changes nothing.
    void Show(const update::UpdateItem& item);
    int ShownStatus() const { return status_; }
    bool IsChecked() const;

  private:
    void ShowStatus(int status);
    void ShowPercent(int percent);
    ui::CControlUI* Part(const char* name) const;
    int status_ = -1;
};

// The language key of an item status ("NeedUpdateText", ...).
const char* ItemStatusTextKey(int status);
// The language key of a window status ("GetUpdateInfoText", ...).
const char* WindowStatusTextKey(int status);

}  // namespace app
