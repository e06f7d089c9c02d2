#pragma once
// CKeySetControlUI: the key assignment editor of a mouse or keyboard page.
// It converts between the function chosen in its controls (the skin
// "XML\CustomControlXML\KeySetControl.xml") and a key's three-byte
// assignment, and hands what it builds to the page that owns it
// (IKeySetHost): the page stores it in the device's key list and profile,
// writes the keys to the device and shows messages. The editor holds no
// device data of its own beyond the key record it is editing, and no code
// per kind beyond the device mode it is told.
#include <cstdint>
#include <string>
#include <vector>

#include "devices/KeyAssignment.h"
#include "devices/macro/KeyFunctions.h"
#include "profiles/ProfileRecords.h"
#include "ui/Containers.h"

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

namespace editors {

// What the editor needs from the page of the device whose keys it edits.
class IKeySetHost {
  public:
    virtual ~IKeySetHost() = default;
    // The record's current assignment into the device's key list and the
    // profile (saved); the key captions follow.
    virtual void StoreKeyRecord(const profiles::KeyRecord& record) = 0;
    // The keys and the macros they use to the device: 0 written, n > 0 the
    // macros do not fit (n for the message), -1 a failure.
    virtual int SendKeyAssignments() = 0;
    // A message box with a language key ("message_text_7"); `number` fills
    // its "%d" when the text has one.
    virtual void ShowKeyMessage(const std::string& key, int number) = 0;
    // Key capture on (the capture edit got the focus) or off.
    virtual void RequestKeyCapture(bool on) = 0;
};

class CKeySetControlUI : public ui::CHorizontalLayoutUI {
  public:
    static constexpr const char* kSkin = "XML\\CustomControlXML\\KeySetControl.xml";
    static constexpr int kModifierOptions = 5;

    std::string_view GetClass() const override { return "KeySetControl"; }
    void* GetInterface(std::string_view name) override;

    void SetHost(IKeySetHost* host) { host_ = host; }
    // Looks the controls up (building them from the editor's own skin when
    // the page skin gave the editor none); false when a control is missing.
    bool InitControls();
    // The device type code; a keyboard (1 by cable, 9 by receiver) is offered
    // no DPI function and no gun key.
    void SetDeviceMode(int typeCode);
    int DeviceMode() const { return deviceMode_; }
    bool IsKeyboardMode() const;

    // The macro combo, in step with the macro list.
    void SetMacroList(const std::vector<std::string>& names);
    void AddMacroName(const std::string& name);
    void RemoveMacroName(int index);
    void RenameMacroName(int index, const std::string& name);
    int MacroCount() const;

    // The key being edited: its current assignment is shown.
    void SetKeyRecord(const profiles::KeyRecord& record);
    const profiles::KeyRecord& GetKeyRecord() const { return record_; }
    void ShowDefault();
    void ShowCurrent();
    // Replaces the stored current assignment without showing it.
    void SetCurrent(devices::KeyAssignmentBytes a);
    void ShowAssignment(devices::KeyAssignmentBytes a);
    // The record with the current assignment taken from the controls; also
    // stored.
    profiles::KeyRecord BuildAssignment();

    void SelectModifier(int n);
    int GetSelectedModifier() const;
    void EnableButtons(bool on);
    void ShowPanel(bool on);
    bool IsPanelShown() const;
    // The page the function combo's selected item names; -1 for none.
    int SelectedPage() const;
    // The page the tab layout shows.
    int ShownPage() const;
    const std::string& CapturedKeyName() const { return keyName_; }
    // Shows that keys are captured only while the window has the focus.
    void SetCaptureWindowOnly(bool windowOnly);

    // --- events, as the main window routes them ------------------------------
    // Control events of the editor's controls: "itemselect" of the combos,
    // "selectchanged" of the modifier options, "click" of the buttons,
    // "setfocus" / "killfocus" of the edits. True when the event was one.
    bool HandleEvent(const std::string& type, const std::string& name);
    // A key press the input hook reported while capture is on.
    void CaptureKey(uint8_t scan, bool extended);
    // Save: the assignment built, stored by the page, the buttons enabled.
    void Save();
    // Send: the page writes the keys to the device; failures are shown.
    void Send();

  private:
    // The direction combo and the delay, speed and count edits of the swing
    // and the wheel page.
    struct RepetitionControls {
        ui::CComboUI* direction = nullptr;
        ui::CEditUI* delay = nullptr;
        ui::CEditUI* speed = nullptr;
        ui::CEditUI* count = nullptr;
    };
    RepetitionControls FindRepetition(const std::string& prefix);
    void ShowRepetition(const devices::macro::Repetition& r, const RepetitionControls& c);
    devices::macro::Repetition ReadRepetition(const RepetitionControls& c) const;
    ui::CControlUI* Find(const char* name) const;
    template <class T>
    T* FindAs(const char* name, const char* iface) const;
    bool LoadOwnSkin();
    std::string Text(const std::string& key) const;
    void ShowPage(int page);
    void OnFunctionSelected();
    void OnMacroEndSelected();
    void ShowMacro(devices::KeyAssignmentBytes a);
    void ShowKey(devices::KeyAssignmentBytes a);
    void ShowKeyText(size_t row);
    void ClearKeyText();
    int ReadNumber(ui::CEditUI* edit) const;
    void SetNumber(ui::CEditUI* edit, int value);
    devices::KeyAssignmentBytes Current() const;
    devices::KeyAssignmentBytes Default() const;
    devices::KeyAssignmentBytes BuildForPage(int page) const;

    IKeySetHost* host_ = nullptr;
    int deviceMode_ = 0;
    profiles::KeyRecord record_;
    uint8_t capturedUsage_ = 0;
    std::string keyName_;

    ui::CControlUI* layout_ = nullptr;
    ui::CComboUI* function_ = nullptr;
    ui::CTabLayoutUI* pages_ = nullptr;
    ui::CControlUI* saveButton_ = nullptr;
    ui::CControlUI* cancelButton_ = nullptr;
    ui::CControlUI* sendButton_ = nullptr;
    ui::CComboUI* mouseKey_ = nullptr;
    RepetitionControls swing_;
    RepetitionControls wheel_;
    ui::CComboUI* dpi_ = nullptr;
    ui::CEditUI* fireInterval_ = nullptr;
    ui::CEditUI* fireClicks_ = nullptr;
    ui::CEditUI* keyText_ = nullptr;
    ui::COptionUI* modifiers_[kModifierOptions] = {};
    ui::CComboUI* media_ = nullptr;
    ui::CComboUI* system_ = nullptr;
    ui::CComboUI* macro_ = nullptr;
    ui::CComboUI* macroEnd_ = nullptr;
    ui::CControlUI* macroCycleLayout_ = nullptr;
    ui::CEditUI* macroCycle_ = nullptr;
    ui::CComboUI* gun_ = nullptr;
    ui::CComboUI* combination_ = nullptr;
    ui::CControlUI* textProbe_ = nullptr;
    ui::CControlUI* captureNote_ = nullptr;
};

}  // namespace editors
