// Windows built from skin text and driven as a user would.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QStyleOptionSlider>

#include "tests/ui/UiTestSupport.h"
#include "ui/Containers.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"
#include "ui/Menu.h"
#include "ui/Text.h"
#include "ui/Tray.h"

using namespace ui;
using namespace uitest;

namespace {

// Test skin. It holds enabled and disabled buttons, two options grouped as "tabs" that drive the
// TabLayout "pages" by index, an ungrouped option "solo", an edit limited to six digits between
// 100 and 6500, a three-item combo, a 0 to 100 slider, and a list with menu enabled on the list
// and on its container row.
const char* kSkin = R"(<Window size="600,400" caption="0,0,0,30">
  <VerticalLayout name="root" bkcolor="#FF1E2127">
    <HorizontalLayout height="40" name="toolbar">
      <Button name="closebtn" width="40"/>
      <Button name="key_12" width="60" text="k"/>
      <Button name="color_option_3" width="60" bkcolor="#FFFF0000"/>
      <Button name="off_btn" width="60" enabled="false"/>
      <CheckBox name="7color" width="80" text="7"/>
    </HorizontalLayout>
    <HorizontalLayout height="40">
      <Option name="tab_a" group="tabs" bindtab="pages" bindtabindex="0" selected="true" width="80"/>
      <Option name="tab_b" group="tabs" bindtab="pages" bindtabindex="1" width="80"/>
      <Option name="solo" width="80"/>
      <Edit name="DPI_edit_0" width="100" numberonly="true" maxchar="6" minvalue="100" maxvalue="6500"/>
      <Combo name="device_profile_combo" width="120">
        <ListLabelElement text="one"/><ListLabelElement text="two"/><ListLabelElement text="three"/>
      </Combo>
    </HorizontalLayout>
    <Slider name="DPI_slider_1" height="30" min="0" max="100" value="0"/>
    <TabLayout name="pages" height="40">
      <Label name="page0" text="first"/>
      <Label name="page1" text="second"/>
    </TabLayout>
    <List name="macro_name_list" menu="true">
      <ListTextElement name="row0" text="a"/>
      <ListTextElement name="row1" text="b"/>
      <ListContainerElement name="macro_action" menu="true"><Label name="row_label" text="c" mouse="false"/></ListContainerElement>
    </List>
  </VerticalLayout>
</Window>)";

// The handle of a slider, in its widget's pixels.
QRect HandleRect(QSlider* s) {
    // Fills a style option with the slider's current state and asks the slider's own style where
    // the handle is drawn. Clicks then hit the handle under any style.
    QStyleOptionSlider opt;
    opt.initFrom(s);
    opt.orientation = s->orientation();
    opt.minimum = s->minimum();
    opt.maximum = s->maximum();
    opt.sliderPosition = s->sliderPosition();
    opt.sliderValue = s->value();
    // Vertical sliders put the minimum at the bottom, which is how QSlider draws them without
    // inverted appearance.
    opt.upsideDown = s->orientation() == Qt::Vertical;
    opt.subControls = QStyle::SC_All;
    return s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
}

class Interaction : public ::testing::Test {
  protected:
    // Declared before wnd, so members are destroyed in reverse order: the window goes before its
    // skin files.
    SkinFolder folder;
    std::unique_ptr<RecordingWnd> wnd;
    void SetUp() override {
        folder.Write("main.xml", kSkin);
        wnd = OpenWindow("main.xml");
        ASSERT_NE(wnd, nullptr);
        // Drops notifications raised while opening, so each test sees only its own.
        wnd->notes.clear();
    }
    // Yields null for a name that does not exist; the removal test relies on this.
    CControlUI* C(const char* name) { return wnd->FindControl(name); }
};

}  // namespace

TEST_F(Interaction, ClicksReachTheWindowWithTheirSenders) {
    Click(C("key_12"));
    Click(C("color_option_3"));
    // Disabled, so it adds nothing to the trail.
    Click(C("off_btn"));  // disabled: nothing
    // Trail entries read "type:sender", in arrival order.
    EXPECT_EQ(wnd->Trail(), (std::vector<std::string>{"click:key_12", "click:color_option_3"}));
    // Prefix routing works on the names as they arrive.
    auto clicks = wnd->Of("click");
    // "key_12" splits into the prefix "key_" and the number 12; "color_option_3" gives 3.
    EXPECT_EQ(SplitNameRoute(clicks[0].sender).prefix, "key_");
    EXPECT_EQ(SplitNameRoute(clicks[0].sender).number, 12);
    EXPECT_EQ(SplitNameRoute(clicks[1].sender).number, 3);
}

TEST_F(Interaction, PressThenLeaveDoesNotClick) {
    CControlUI* b = C("key_12");
    Mouse(b, QEvent::MouseButtonPress, Center(b));
    // Moves to 50 pixels past the bottom-right corner; releasing there, outside the button, must
    // not count as a click.
    Mouse(b, QEvent::MouseMove, b->GetPos().bottomRight() + QPoint(50, 50));
    Mouse(b, QEvent::MouseButtonRelease, b->GetPos().bottomRight() + QPoint(50, 50));
    EXPECT_TRUE(wnd->Of("click").empty());
}

TEST_F(Interaction, OptionsGroupsTabBindingAndSilentSelection) {
    auto* a = static_cast<COptionUI*>(C("tab_a"));
    auto* b = static_cast<COptionUI*>(C("tab_b"));
    auto* pages = static_cast<CTabLayoutUI*>(C("pages"));
    EXPECT_TRUE(a->IsSelected());
    // Order: the click, then the old option's deselection, then the new option's selection.
    Click(b);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(pages->GetCurSel(), 1);
    EXPECT_FALSE(C("page0")->IsVisible());
    // The bound tab layout switched to index 1 and hid page0.
    EXPECT_EQ(wnd->Trail(), (std::vector<std::string>{"click:tab_b", "selectchanged:tab_a",
                                                      "selectchanged:tab_b"}));
    wnd->notes.clear();
    Click(b);  // already selected in a group: a click, no change
    EXPECT_EQ(wnd->Trail(), (std::vector<std::string>{"click:tab_b"}));
    wnd->notes.clear();
    a->Selected(true, false);  // code selects without an event
    EXPECT_TRUE(wnd->Trail().empty());
    // A silent select still clears the other option in the group.
    EXPECT_FALSE(b->IsSelected());
    auto* solo = static_cast<COptionUI*>(C("solo"));
    // Without a group, an option toggles: the first click selects, the second deselects, and each
    // raises one selectchanged.
    Click(solo);
    Click(solo);
    EXPECT_FALSE(solo->IsSelected());
    EXPECT_EQ(wnd->Of("selectchanged").size(), 2u);
}

TEST_F(Interaction, CheckBoxRaisesCheckClick) {
    auto* box = static_cast<CCheckBoxUI*>(C("7color"));
    Click(box);
    EXPECT_TRUE(box->GetCheck());
    // A checkbox adds checkclick after the option-style click and selectchanged.
    EXPECT_EQ(wnd->Trail(), (std::vector<std::string>{"click:7color", "selectchanged:7color",
                                                      "checkclick:7color"}));
}

TEST_F(Interaction, EditTypingFocusAndRange) {
    auto* edit = static_cast<CEditUI*>(C("DPI_edit_0"));
    QLineEdit* le = edit->Edit();
    // Clicking and focusing, then pumping, lets the edit receive focus before typing starts.
    QTest::mouseClick(le, Qt::LeftButton);
    le->setFocus();
    Pump();
    // 'a' is refused as a non-digit and '7' would be the seventh character, so "123456" remains.
    QTest::keyClicks(le, "12a34567");
    EXPECT_EQ(edit->GetText(), "123456");  // digits only, six at most
    Click(C("key_12"));                    // focus moves away
    Pump();
    // 123456 exceeds maxvalue 6500, so leaving the edit clamps it to 6500.
    EXPECT_EQ(edit->GetText(), "6500");  // clamped to the range on leaving
    auto trail = wnd->Trail();
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.front(), "setfocus:DPI_edit_0");
    // One textchanged for each accepted digit, six in all; the clamp on leaving adds none.
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "textchanged:DPI_edit_0"), 6);
    auto kill = std::find(trail.begin(), trail.end(), "killfocus:DPI_edit_0");
    auto click = std::find(trail.begin(), trail.end(), "click:key_12");
    ASSERT_NE(kill, trail.end());
    // Focus leaves the edit before the click on the other control is reported.
    EXPECT_LT(kill, click);
    // Text set from code is mirrored into the Qt line edit.
    edit->SetText("42");
    EXPECT_EQ(le->text(), "42");
}

TEST_F(Interaction, SliderDragRaisesMoveThenValue) {
    auto* slider = static_cast<CSliderUI*>(C("DPI_slider_1"));
    QSlider* s = slider->Slider();
    QPoint p = HandleRect(s).center();
    // A drag's move events carry NoButton as the event button but LeftButton in the buttons held,
    // as Qt delivers them.
    auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(t, QPointF(at), s->mapToGlobal(QPointF(at)),
                      t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    };
    send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    // Five moves of 40 pixels each carry the handle 200 pixels to the right.
    for (int dx = 40; dx <= 200; dx += 40)
        send(QEvent::MouseMove, p + QPoint(dx, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, p + QPoint(200, 0), Qt::NoButton);
    auto moves = wnd->Of("movevaluechanged");
    auto values = wnd->Of("valuechanged");
    // Dragging raises several move notifications but only one valuechanged, and that one comes
    // last, on release.
    ASSERT_GE(moves.size(), 3u);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(wnd->Trail().back(), "valuechanged:DPI_slider_1");
    EXPECT_GT(slider->GetValue(), 0);
    wnd->notes.clear();
    slider->SetValue(10);  // from code: no notification
    EXPECT_TRUE(wnd->notes.empty());
    EXPECT_EQ(s->value(), 10);
}

TEST_F(Interaction, ComboSelectionAndRemovalReselects) {
    auto* combo = static_cast<CComboUI*>(C("device_profile_combo"));
    QComboBox* qc = combo->Combo();
    ASSERT_EQ(qc->count(), 3);
    qc->setFocus();
    QTest::keyClick(qc, Qt::Key_Down);  // the user picks the next item
    Pump();
    // After one Down the selection is item 0, and after the second it is item 1. Each raises one
    // itemselect.
    EXPECT_EQ(combo->GetCurSel(), 0);
    QTest::keyClick(qc, Qt::Key_Down);
    Pump();
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), "two");
    ASSERT_EQ(wnd->Of("itemselect").size(), 2u);
    wnd->notes.clear();
    // The trailing false arguments keep this selection silent.
    combo->SelectItem(2, false, false);
    EXPECT_TRUE(wnd->Of("itemselect").empty());
    combo->RemoveAt(2);  // the selected last item: the new last one is selected
    ASSERT_EQ(wnd->Of("itemselect").size(), 1u);
    EXPECT_EQ(combo->GetCurSel(), 1);
    // The notification's w carries the newly selected index.
    EXPECT_EQ(wnd->Of("itemselect")[0].w, 1u);
    // Removing the selected item 1 again selects the new last item, 0, with a second notification.
    combo->RemoveAt(1);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(qc->currentText(), "one");
    EXPECT_EQ(wnd->Of("itemselect").size(), 2u);
    // Renaming an element updates the Qt combo's item text.
    combo->GetItemAt(0)->SetText("renamed");
    EXPECT_EQ(qc->itemText(0), "renamed");
}

TEST_F(Interaction, ListItemsSelectClickActivateAndMenu) {
    auto* list = static_cast<CListUI*>(C("macro_name_list"));
    CControlUI* row1 = C("row1");
    Click(row1);
    // The list announces the selection first, then the row reports its click.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(wnd->Trail(),
              (std::vector<std::string>{"itemselect:macro_name_list", "itemclick:row1"}));
    wnd->notes.clear();
    CControlUI* action = C("macro_action");
    // The label inside takes no mouse input: the click belongs to the row.
    QPoint at = C("row_label")->GetPos().center();
    // What Qt delivers for a double click: press, release, double click, release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        Mouse(action, type, at);
    // Lets the double click's follow-up work run before the trail is read.
    Pump();
    auto trail = wnd->Trail();
    EXPECT_NE(std::find(trail.begin(), trail.end(), "itemactivate:macro_action"), trail.end());
    EXPECT_EQ(list->GetCurSel(), 2);
    wnd->notes.clear();
    // LocalPoint gives the position in the host widget's pixels, and the context menu event goes
    // to that widget.
    QPoint local = LocalPoint(action, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local, HostOf(action)->mapToGlobal(local));
    QApplication::sendEvent(HostOf(action), &menu);
    // Only the row's menu note arrives, although the list also has menu enabled.
    EXPECT_EQ(wnd->Trail(), (std::vector<std::string>{"menu:macro_action"}));
    wnd->notes.clear();
    list->SelectItem(0, false, false);
    EXPECT_TRUE(wnd->Trail().empty());
    // Removing the selected row leaves no selection at all, unlike the combo, and renumbers row1
    // to index 0.
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(static_cast<IListItemUI*>(static_cast<CListTextElementUI*>(C("row1")))->GetIndex(),
              0);
}

TEST_F(Interaction, WindowInitOnceAndTimers) {
    // A fresh window, because the fixture cleared the first window's windowinit note.
    SkinFolder f2;
    f2.Write("main.xml", kSkin);
    auto w = OpenWindow("main.xml");
    ASSERT_NE(w, nullptr);
    Pump(20);
    EXPECT_EQ(w->Of("windowinit").size(), 1u);
    EXPECT_EQ(w->Of("windowinit")[0].sender, "root");
    std::vector<WPARAM> windowTimers;
    // Window timers reach onMessage as WM_TIMER. This handler kills each one at its first tick, so
    // only one tick is recorded.
    w->onMessage = [&](UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (msg == WM_TIMER) {
            windowTimers.push_back(wp);
            w->KillTimer(UINT(wp));
            handled = true;
        }
        return 0;
    };
    CControlUI* item = w->FindControl("row0");
    // A control timer, 1002, and a window timer, 1011, each set to 5 ms.
    ASSERT_TRUE(item->SetTimer(1002, 5));
    ASSERT_TRUE(w->SetTimer(1011, 5));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return w->Of("timer").size() >= 2 && !windowTimers.empty(); }, 2000));
    item->KillTimer(1002);
    // The control timer never arrives as WM_TIMER; it comes only as "timer" notifications carrying
    // its id in w.
    EXPECT_EQ(windowTimers, (std::vector<WPARAM>{1011}));
    auto timers = w->Of("timer");
    ASSERT_GE(timers.size(), 2u);
    EXPECT_EQ(timers[0].sender, "row0");
    EXPECT_EQ(timers[0].w, 1002u);
    size_t seen = w->Of("timer").size();
    Pump(30);
    // After KillTimer, no further control ticks arrive during the next pump.
    EXPECT_EQ(w->Of("timer").size(), seen);
    EXPECT_FALSE(w->GetPaintManager().HasTimer(item, 1002));
}

TEST_F(Interaction, NestedModalLoopsReturnTheirCodesAndCloseCanBeRefused) {
    folder.Write("dlg.xml",
                 "<Window size=\"200,100\"><VerticalLayout><Button "
                 "name=\"confirm_btn\"/></VerticalLayout></Window>");
    // Outer is owned by the main window, and inner by outer.
    RecordingWnd outer("dlg.xml"), inner("dlg.xml");
    ASSERT_TRUE(outer.Create(wnd.get(), "outer", 0, WS_EX_TOOLWINDOW));
    ASSERT_TRUE(inner.Create(&outer, "inner", 0, WS_EX_TOOLWINDOW));
    bool refuse = true;
    outer.onMessage = [&](UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        // Vetoes WM_CLOSE only while refuse is true.
        handled = msg == WM_CLOSE && refuse;  // the close veto
        return 0;
    };
    // -5 shows whether the inner loop never ran.
    int innerResult = -5;
    // Fires inside outer's modal loop and starts inner's. The nested shot then fires inside
    // inner's loop, where outer.Close(7) is vetoed and inner.Close(1) ends inner. After that,
    // refuse is cleared and outer.Close(3) ends outer.
    QTimer::singleShot(10, [&] {
        QTimer::singleShot(10, [&] {
            outer.Close(7);  // refused while inner runs
            inner.Close(1);
        });
        innerResult = inner.ShowModal();
        refuse = false;
        outer.Close(3);
    });
    int outerResult = outer.ShowModal();
    EXPECT_EQ(innerResult, 1);
    EXPECT_EQ(outerResult, 3);
    // A close that is accepted also destroys the window.
    EXPECT_FALSE(outer.IsWindow());
}

TEST_F(Interaction, MaximiseSwapsCaptionButtons) {
    folder.Write(
        "cap.xml",
        "<Window size=\"300,200\"><HorizontalLayout><Button name=\"maxbtn\"/>"
        "<Button name=\"restorebtn\"/><Button name=\"minbtn\"/></HorizontalLayout></Window>");
    auto w = OpenWindow("cap.xml");
    ASSERT_NE(w, nullptr);
    // The restore button starts hidden; maximising swaps it with the maximise button.
    EXPECT_FALSE(w->FindControl("restorebtn")->IsVisible());
    Click(w->FindControl("maxbtn"));
    Pump(20);
    EXPECT_TRUE(w->IsMaximized());
    EXPECT_TRUE(w->FindControl("restorebtn")->IsVisible());
    EXPECT_FALSE(w->FindControl("maxbtn")->IsVisible());
    // Restoring through the system command swaps the buttons back.
    w->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump(20);
    EXPECT_FALSE(w->IsMaximized());
    EXPECT_TRUE(w->FindControl("maxbtn")->IsVisible());
}

TEST_F(Interaction, MenuReportsTheChosenItemByName) {
    folder.Write("menu.xml",
                 "<Window size=\"160,0\"><Menu><MenuElement name=\"about_menu\" text=\"About\"/>"
                 "<MenuElement name=\"exit\" text=\"Exit\"/></Menu></Window>");
    std::vector<std::string> chosen;
    wnd->onMessage = [&](UINT msg, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        // TakeMenuCmd turns the message's wparam into the chosen item, whose name is recorded.
        if (msg == UIMSG_MENUCLICK) {
            chosen.push_back(TakeMenuCmd(wp)->name);
            handled = true;
        }
        return 0;
    };
    CMenuWnd* menu = CMenuWnd::ShowMenu(wnd.get(), "menu.xml", QPoint(100, 100));
    ASSERT_NE(menu, nullptr);
    Pump();
    // Opening a second menu closes the first, which reports no choice.
    CMenuWnd* second = CMenuWnd::ShowMenu(wnd.get(), "menu.xml", QPoint(120, 120));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CMenuWnd::Current(), second);  // the first one was closed
    Pump();
    CControlUI* exitItem = second->FindControl("exit");
    Click(exitItem);
    Pump(10);
    EXPECT_EQ(chosen, (std::vector<std::string>{"exit"}));
    // After the choice there is no current menu.
    EXPECT_EQ(CMenuWnd::Current(), nullptr);
}

TEST_F(Interaction, TrayClicksArriveAsTheCallbackMessage) {
    std::vector<std::pair<WPARAM, LPARAM>> got;
    wnd->onMessage = [&](UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        if (msg == UIMSG_TRAYICON) got.emplace_back(wp, lp);
        // Marks only the tray message as handled.
        handled = msg == UIMSG_TRAYICON;
        return 0;
    };
    CTrayIcon tray;
    // 107 is the icon's id, which comes back as wparam, and UIMSG_TRAYICON is its callback
    // message.
    ASSERT_TRUE(tray.Create(wnd.get(), 107, "BROMMELIVANTOS", UIMSG_TRAYICON));
    tray.OnActivated(QSystemTrayIcon::Trigger);
    tray.OnActivated(QSystemTrayIcon::Context);
    Pump();
    // A trigger arrives as WM_LBUTTONUP and a context request as WM_RBUTTONUP.
    EXPECT_EQ(got,
              (std::vector<std::pair<WPARAM, LPARAM>>{{107, WM_LBUTTONUP}, {107, WM_RBUTTONUP}}));
}

TEST_F(Interaction, HandlerThatRemovesItsOwnButtonIsSafe) {
    // Removes the clicked button from its parent inside its own click handler.
    wnd->AddNotifyHandler("click", [&](TNotifyUI& msg) {
        if (msg.pSender->GetName() == "key_12")
            static_cast<CContainerUI*>(msg.pSender->GetParent())->Remove(msg.pSender);
    });
    Click(C("key_12"));
    // Lets any deferred work run before the control lookups.
    Pump(10);
    EXPECT_EQ(C("key_12"), nullptr);
    Click(C("color_option_3"));
    // The removed button's click was still recorded, and the other button still clicks.
    EXPECT_EQ(wnd->Of("click").size(), 2u);
}

namespace {

// Counts pixels in area, bounds included, whose RGB matches colour with alpha ignored. Points
// outside the image are skipped.
int PixelsOf(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) &&
                (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

}  // namespace

// A vertical slider (the equaliser's bands) looks like a horizontal one: a
// white round handle with the accent border, the groove filled in the accent
// from the minimum (the bottom) up to the handle and plain above it.
TEST(SliderLook, VerticalSlidersDrawTheHandleAndFillAsHorizontalOnesDo) {
    SkinFolder folder;
    folder.Write("main.xml", R"(<Window size="300,200">
  <HorizontalLayout bkcolor="#FF1E2127">
    <Slider name="across" width="200" height="30" min="-20" max="20" value="0"/>
    <Slider name="upright" hor="false" width="52" height="125" min="-20" max="20" value="0"/>
  </HorizontalLayout>
</Window>)");
    auto wnd = OpenWindow("main.xml");
    ASSERT_NE(wnd, nullptr);
    Pump(20);
    for (const char* name : {"across", "upright"}) {
        SCOPED_TRACE(name);
        QSlider* s = static_cast<CSliderUI*>(wnd->FindControl(name))->Slider();
        const QImage shot = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect handle = HandleRect(s);
        // The handle is at least 12 pixels on each side.
        EXPECT_GE(std::min(handle.width(), handle.height()), 12);
        // Most of the handle's inside is white.
        const QRect inside = handle.adjusted(4, 4, -4, -4);
        EXPECT_GT(PixelsOf(shot, inside, 0xFFFFFF), inside.width() * inside.height() / 2);
    }
    QSlider* up = static_cast<CSliderUI*>(wnd->FindControl("upright"))->Slider();
    const QImage shot = up->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect handle = HandleRect(up);
    const int x = handle.center().x();
    // Ten pixels below the handle, between it and the minimum, the groove is filled.
    EXPECT_EQ(shot.pixel(x, handle.bottom() + 10) & 0xFFFFFF, 0x3DA5FFu);  // below: filled
    // Ten pixels above the handle it shows the plain groove.
    EXPECT_EQ(shot.pixel(x, handle.top() - 10) & 0xFFFFFF, 0x3A404Du);     // above: groove
}

// A disabled button must not look like an enabled one: its own disabled
// colour when it has one, else its normal colour at half strength.
TEST(ButtonLook, DisabledButtonsRecede) {
    SkinFolder folder;
    folder.Write("main.xml", R"(<Window size="300,100">
  <HorizontalLayout bkcolor="#FF000000">
    <Button name="plain" width="80" height="40" bkcolor="#FF808080"/>
    <Button name="own" width="80" height="40" bkcolor="#FF808080" disabledbkcolor="#FF102030"/>
    <Button name="enabled" width="80" height="40" bkcolor="#FF808080"/>
  </HorizontalLayout>
</Window>)");
    auto wnd = OpenWindow("main.xml");
    ASSERT_NE(wnd, nullptr);
    // "enabled" keeps the same colours as a reference.
    for (const char* name : {"plain", "own"})
        wnd->FindControl(name)->SetEnabled(false);
    Pump(20);
    // Grabs the whole window, so each pixel shows the button drawn over the layout's black
    // background.
    const QImage shot = wnd->GetHWND()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto centre = [&](const char* name) {
        return shot.pixel(wnd->FindControl(name)->GetPos().center()) & 0xFFFFFF;
    };
    EXPECT_EQ(centre("enabled"), 0x808080u);
    EXPECT_EQ(centre("own"), 0x102030u);
    const QRgb plain = centre("plain");  // half of 0x80 over black
    // Half of 0x80 over black comes to about 0x40; 2 allows for rounding.
    EXPECT_NEAR(qRed(plain), 0x40, 2);
    // Equal channels show that dimming keeps the grey neutral.
    EXPECT_EQ(qRed(plain), qGreen(plain));
    EXPECT_EQ(qRed(plain), qBlue(plain));
}
