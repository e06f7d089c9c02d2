// The page's side of the key assignment editor: it finds the editor in the
// page skin, opens it for a clicked key, and carries what the editor builds
// to the device's key steps (devices::CKeyEngine): the profile's key list,
// the key table and macros on the device, and the key captions.
#include "app/AppMessages.h"
#include "app/MsgWnd.h"
#include "app/pages/UsbDevice.h"
#include "devices/KeyEngine.h"
#include "platform/Debug.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace app::pages {

namespace {
constexpr int kNoDpi = 96;
}

void CTervanicUSBDevice::BindKeyEditor() {
    devices::CKeyEngine* keys = device_->KeyEngine();
    if (keys) keys->LoadConfigLists();
    keyEditor_.Prepare(ui::CPaintManagerUI::FindSubControlByName(this, "KeySetControlItem"),
                       "KeySetControl", [this](editors::CKeySetControlUI& editor) {
                           devices::CKeyEngine* engine = device_->KeyEngine();
                           if (!engine || !editor.InitControls()) return false;
                           editor.SetHost(this);
                           editor.SetDeviceMode(TypeCode());
                           editor.ShowPanel(false);
                           editor.SetMacroList(engine->Lists().macroNames);
                           return true;
                       });
}

std::optional<profiles::KeyRecord> CTervanicUSBDevice::KeyRecordAt(int position) {
    devices::CKeyEngine* keys = device_->KeyEngine();
    if (!keys || position < 0 || size_t(position) >= keys->KindRow().assignablePositions)
        return std::nullopt;
    const std::vector<profiles::KeyRecord> list = keys->KeyProfile().GetKeyList();
    if (size_t(position) < list.size()) return list[size_t(position)];
    // A position the list has no entry for keeps its factory default.
    profiles::KeyRecord r;
    r.index = r.defaultIndex = uint16_t(position);
    const devices::KeyAssignmentBytes d = keys->KindRow().positionDefaults[size_t(position)];
    r.SetAssignment(d.ToInt());
    r.SetDefaultAssignment(d.ToInt());
    return r;
}

bool CTervanicUSBDevice::OpenKeyEditor(int position) {
    devices::CKeyEngine* keys = device_->KeyEngine();
    editors::CKeySetControlUI* editor = keys && functionMode_ == kModeKeys ? KeyEditor() : nullptr;
    if (!editor) return false;
    const std::optional<profiles::KeyRecord> record = KeyRecordAt(position);
    if (!record) return false;
    // The mouse always keeps a left button.
    if (keys->IsOnlyLeftButton(size_t(position))) {
        ShowKeyMessage("message_text_6", 0);
        return false;
    }
    keys->LoadConfigLists();
    editor->SetDeviceMode(TypeCode());
    editor->SetMacroList(keys->Lists().macroNames);
    editor->SetKeyRecord(*record);
    return true;
}

void CTervanicUSBDevice::StoreKeyRecord(const profiles::KeyRecord& record) {
    devices::CKeyEngine* keys = device_->KeyEngine();
    const devices::KeyAssignmentBytes a{record.type, record.data1, record.data2};
    if (!keys || !keys->StoreKeyAssignment(record.index, a)) {
        platform::DebugOutF("key %d: no key list entry to store into", int(record.index));
        return;
    }
    RefreshPage();
}

int CTervanicUSBDevice::SendKeyAssignments() {
    devices::CKeyEngine* keys = device_->KeyEngine();
    return keys ? keys->SendKeyAssignments() : -1;
}

void CTervanicUSBDevice::ShowKeyMessage(const std::string& key, int number) {
    lastKeyMessage_ = key;
    std::string text = ui::CResourceManager::Instance().GetText(key);
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    ShowMessageBox(MainWindow(), "", text, kNoDpi, false, 0);
}

void CTervanicUSBDevice::RequestKeyCapture(bool on) {
    if (ui::CWindowWnd* main = MainWindow()) main->SendMessage(kMsgInputHook, on ? 1 : 0, 0);
}

}  // namespace app::pages
