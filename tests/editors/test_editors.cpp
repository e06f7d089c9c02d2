// The program's own controls, built from skins and painted offscreen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "editors/CustomControls.h"
#include "tests/ui/UiTestSupport.h"

using namespace ui;
using namespace uitest;
using namespace editors;

namespace {

// Each test starts with freshly registered custom controls and a skin folder. The folder holds
// three 8 × 8 solid images and a 300 × 50 ramp whose red channel is x / 2.
class Editors : public ::testing::Test {
  protected:
    SkinFolder folder;
    std::unique_ptr<RecordingWnd> wnd;
    void SetUp() override {
        // Registration comes before any skin is loaded, so that the factory can create the custom
        // element names the skins use.
        RegisterCustomControls();
        folder.Image("red.png", 8, 8, QColor(255, 0, 0));
        folder.Image("blue.png", 8, 8, QColor(0, 0, 255));
        folder.Image("white.png", 8, 8, QColor(255, 255, 255));
        QImage ramp(300, 50, QImage::Format_ARGB32);
        for (int x = 0; x < 300; ++x)
            for (int y = 0; y < 50; ++y)
                ramp.setPixel(x, y, qRgb(x / 2, 0, 0));
        ramp.save(QString::fromStdString(folder.Path() + "ramp.png"));
    }
    // The body is placed inside a black root layout of the given window size. Notes are cleared
    // after opening, so trails hold only what the test itself causes. The result is null when the
    // window could not be built.
    RecordingWnd* Open(const std::string& body, int w = 600, int h = 400) {
        folder.Write("e.xml", "<Window size=\"" + std::to_string(w) + "," + std::to_string(h) +
                                  "\"><VerticalLayout name=\"root\" bkcolor=\"#FF000000\">" + body +
                                  "</VerticalLayout></Window>");
        wnd = OpenWindow("e.xml");
        if (wnd) wnd->notes.clear();
        return wnd.get();
    }
    // Returns null for a name not in the window (see the placeholder check).
    CControlUI* C(const char* name) { return wnd->FindControl(name); }
    // The window as painted, in window coordinates.
    QImage Shot() { return wnd->GetHWND()->grab().toImage(); }
};

QRgb At(const QImage& img, QPoint p) {
    return img.pixel(p);
}

// The angle runs clockwise because screen y grows downwards: 90 is straight down. The result is
// rounded to the nearest pixel, so centre (50,50), radius 45 and angle 90 give (50,95).
QPoint OnCircle(QPoint c, double radius, double degreesClockwiseFromRight) {
    double a = degreesClockwiseFromRight * M_PI / 180.0;
    return QPoint(int(std::lround(c.x() + radius * std::cos(a))),
                  int(std::lround(c.y() + radius * std::sin(a))));
}

}  // namespace

TEST_F(Editors, FactoryKnowsEveryClassUnderBothNames) {
    struct Case {
        const char* factory;
        const char* element;
        const char* cls;
    } cases[] = {
        {"CCircleProgressUI", "CircleProgress", "CircleProgress"},
        {"CDeviceKeyButtonUI", "DeviceKeyButton", "DeviceKeyButton"},
        {"CSelectPanelUI", "SelectPanel", "SelectPanel"},
        {"CHandImgButtonUI", "HandImgButton", "HandImgButton"},
        {"CHandImgSelectButtonUI", "HandImgSelectButton", "HandImgSelectButton"},
        {"CRedioMacroButtonUI", "RedioMacroButton", "RedioMacroButton"},
        {"CAudioRecordUI", "AudioRecord", "AudioRecord"},
        {"CComboEditContainerElementUI", "ComboEditContainerElement", "ComboEditContainerElement"},
        {"CChartViewUI", "ChartView", "Control"},
        {"CWndUI", "Wnd", "Wnd"},
    };
    // Each class is created once by its C++ name and once by its skin element name. Both must
    // report the same class. ChartView reports the plain "Control" class.
    for (const Case& c : cases) {
        std::unique_ptr<CControlUI> a(CControlFactory::Instance().CreateControl(c.factory));
        std::unique_ptr<CControlUI> b(CControlFactory::Instance().CreateControl(c.element));
        ASSERT_NE(a, nullptr) << c.factory;
        ASSERT_NE(b, nullptr) << c.element;
        EXPECT_EQ(a->GetClass(), c.cls);
        EXPECT_EQ(b->GetClass(), c.cls);
    }
}

TEST_F(Editors, CircleProgressQuarterRingEmptyRingAndEqualBounds) {
    ASSERT_NE(Open("<HorizontalLayout height=\"100\">"
                   "<CircleProgress name=\"q\" width=\"100\" bkcolor=\"#FFFF0000\" "
                   "forecolor=\"#FF00FF00\" min=\"0\" max=\"100\" value=\"25\"/>"
                   "<CircleProgress name=\"z\" width=\"100\" bkcolor=\"#FFFF0000\" "
                   "forecolor=\"#FF00FF00\" min=\"0\" max=\"100\" value=\"0\"/>"
                   "<CircleProgress name=\"e\" width=\"100\" bkcolor=\"#FFFF0000\" "
                   "forecolor=\"#FF00FF00\" min=\"5\" max=\"5\" value=\"5\"/>"
                   "</HorizontalLayout>"),
              nullptr);
    QImage img = Shot();
    // The samples are taken 45 pixels from the centre of each 100-wide control, on the ring and
    // away from the white inner disc.
    auto ring = [&](const char* name, double deg) {
        QRect r = C(name)->GetPos();
        return At(img, OnCircle(r.center(), 45, deg));
    };
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), white = qRgb(255, 255, 255);
    // The quarter starts at the bottom (90) and runs clockwise to the left (180).
    EXPECT_EQ(ring("q", 135), green);
    EXPECT_EQ(ring("q", 100), green);
    EXPECT_EQ(ring("q", 170), green);
    EXPECT_EQ(ring("q", 45), red);
    EXPECT_EQ(ring("q", 270), red);
    EXPECT_EQ(ring("q", 200), red);
    EXPECT_EQ(At(img, C("q")->GetPos().center()), white);
    EXPECT_EQ(ring("z", 135), red);
    EXPECT_EQ(At(img, C("z")->GetPos().center()), white);
    // Equal bounds: the background disc only.
    EXPECT_EQ(static_cast<CCircleProgressUI*>(C("e"))->SweepDegrees(), -1);
    EXPECT_EQ(ring("e", 135), red);
    EXPECT_EQ(At(img, C("e")->GetPos().center()), red);
}

TEST_F(Editors, KeyButtonsArePaintedByThePanelInLayerOrder) {
    ASSERT_NE(Open("<SelectPanel name=\"device_key_light\" height=\"100\">"
                   "<DeviceKeyButton name=\"key_0\" float=\"true\" pos=\"10,10,30,30\" "
                   "bkcolor=\"#00000000\""
                   " keyunsetimage=\"red.png\" keysetimage=\"blue.png\" lightimage=\"white.png\"/>"
                   "</SelectPanel>"),
              nullptr);
    auto* key = static_cast<CDeviceKeyButtonUI*>(C("key_0"));
    // Keys have no widget of their own; the select panel paints them. By default the set image is
    // hidden, the light colour is 255 and the light alpha is 200.
    EXPECT_EQ(key->GetWidget(), nullptr);  // painted, not a widget
    EXPECT_EQ(key->GetKeySetImageHidden(), 1u);
    EXPECT_EQ(key->GetLightColor(), 255u);
    EXPECT_EQ(key->GetLightAlpha(), 200u);
    QPoint mid = key->GetPos().center();
    struct Step {
        uint32_t unsetHidden, setHidden;
        bool light;
        QRgb expect;
    } steps[] = {
        {1, 1, false, qRgb(0, 0, 0)},
        {1, 1, true, qRgb(0, 255, 0)},  // the white light image tinted green
        {0, 1, true, qRgb(255, 0, 0)},  // the unset image above the light
        {0, 0, true, qRgb(0, 0, 255)},  // the set image above the unset image
        {1, 0, false, qRgb(0, 0, 255)},
    };
    for (const Step& s : steps) {
        key->SetLightPaint(0x0000FF00, 255, s.light);
        key->SetKeyUnsetImageHidden(s.unsetHidden);
        key->SetKeySetImageHidden(s.setHidden);
        // The repaint is only queued until Pump runs the event loop, so the shot is taken after
        // it.
        key->Invalidate();
        Pump();
        EXPECT_EQ(At(Shot(), mid), s.expect) << s.unsetHidden << s.setHidden << s.light;
    }
}

TEST_F(Editors, DragSelectsExactlyTheKeysItCovers) {
    std::string keys;
    for (int i = 0; i < 5; ++i)
        keys += "<DeviceKeyButton name=\"key_" + std::to_string(i) + "\" float=\"true\" pos=\"" +
                std::to_string(10 + 60 * i) + ",50,40,40\"/>";
    ASSERT_NE(
        Open("<SelectPanel name=\"device_key_light\" height=\"150\">" + keys + "</SelectPanel>"),
        nullptr);
    CControlUI* panel = C("device_key_light");
    QPoint origin = panel->GetPos().topLeft();
    // From empty space above key 1 to inside key 2.
    Mouse(panel, QEvent::MouseButtonPress, origin + QPoint(75, 20));
    Mouse(panel, QEvent::MouseMove, origin + QPoint(100, 60), Qt::LeftButton);
    Mouse(panel, QEvent::MouseMove, origin + QPoint(140, 70), Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, origin + QPoint(140, 70));
    std::vector<uint32_t> marks;
    for (int i = 0; i < 5; ++i)
        marks.push_back(static_cast<CDeviceKeyButtonUI*>(C(("key_" + std::to_string(i)).c_str()))
                            ->IsPanelSelected());
    EXPECT_EQ(marks, (std::vector<uint32_t>{0, 1, 1, 0, 0}));
    // A finished drag raises exactly one notification, named after the panel.
    EXPECT_EQ(wnd->Trail(), (std::vector<std::string>{"click_select_end:device_key_light"}));
    wnd->notes.clear();
    // A plain click sends nothing and keeps the marks.
    Mouse(panel, QEvent::MouseButtonPress, origin + QPoint(300, 130));
    Mouse(panel, QEvent::MouseButtonRelease, origin + QPoint(300, 130));
    EXPECT_TRUE(wnd->Of("click_select_end").empty());
    EXPECT_EQ(static_cast<CDeviceKeyButtonUI*>(C("key_1"))->IsPanelSelected(), 1u);
    // A double click on a key raises "dbclick" with the key as sender.
    QPoint k3 = C("key_3")->GetPos().center();
    // The double click is a press, a release, the double-click press and a final release. Both
    // releases count as clicks, so key 3 gets two clicks and one double click.
    Mouse(panel, QEvent::MouseButtonPress, k3);
    Mouse(panel, QEvent::MouseButtonRelease, k3);
    Mouse(panel, QEvent::MouseButtonDblClick, k3);
    Mouse(panel, QEvent::MouseButtonRelease, k3);
    auto trail = wnd->Trail();
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "dbclick:key_3"), 1);
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "click:key_3"), 2);
}

// ---- The key picture's light frames ----------------------------------------

namespace {

// Counts the panel's paints.
class CountingPanel : public CSelectPanelUI {
  public:
    // Counts DoPaint calls so the tests can tell whether a light update caused any painting at
    // all.
    int paints = 0;
    void DoPaint(QPainter& p, const QRect& paint) override {
        ++paints;
        CSelectPanelUI::DoPaint(p, paint);
    }
};

// A light picture with soft edges and a key picture with a frame, so tint
// arithmetic and what lies below both show in the pixels.
void WriteKeyPictures(const SkinFolder& folder) {
    QImage light(20, 20, QImage::Format_ARGB32);
    QImage key(20, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // edge is the distance to the nearest border. Light alpha is 40 at the border and
            // rises by 40 per pixel, reaching 255 from edge 6. The key is an opaque two-pixel
            // frame around a 160-alpha inside.
            int edge = std::min({x, y, 19 - x, 19 - y});
            light.setPixel(x, y, qRgba(255, 255, 255, std::min(255, 40 + edge * 40)));
            key.setPixel(x, y, edge < 2 ? qRgba(200, 180, 40, 255) : qRgba(30, 60, 90, 160));
        }
    light.save(QString::fromStdString(folder.Path() + "soft_light.png"));
    key.save(QString::fromStdString(folder.Path() + "framed_key.png"));
    // A second light picture: a hard-edged disc.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            light.setPixel(
                x, y,
                qRgba(255, 255, 255, (x - 10) * (x - 10) + (y - 10) * (y - 10) < 64 ? 255 : 0));
    light.save(QString::fromStdString(folder.Path() + "hard_light.png"));
}

// The panel as painting every child in order over its background would show it.
// `ref` holds what lies below the panel.
QImage PaintedOver(CControlUI* panel, QImage ref) {
    // The painter is moved by the panel's position, so the children's window coordinates land
    // inside the panel-sized picture.
    QPainter p(&ref);
    p.translate(-panel->GetPos().topLeft());
    // A background whose alpha byte is zero is skipped, leaving what lies below.
    if (panel->GetBkColor() >> 24)
        p.fillRect(panel->GetPos(), QColor::fromRgba(panel->GetBkColor()));
    for (CControlUI* c : static_cast<CSelectPanelUI*>(panel)->Children())
        c->DoPaint(p, c->GetPos());
    return ref;
}

QImage PaintedByHand(CControlUI* panel, uint32_t under) {
    // The reference is built as RGB32 filled with the parent's colour, so it matches screen grabs
    // that carry no alpha.
    QImage ref(panel->GetPos().size(), QImage::Format_RGB32);
    ref.fill(QColor::fromRgba(under));
    return PaintedOver(panel, ref);
}

// Empty when the pictures are equal, else where and how they first differ.
std::string FirstDifference(const QImage& got, const QImage& want) {
    // The first differing pixel is returned as text, so a failure shows where the picture is
    // wrong.
    if (got.size() != want.size()) return "sizes differ";
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return std::to_string(x) + "," + std::to_string(y) + ": " +
                       QColor(got.pixel(x, y)).name().toStdString() + " instead of " +
                       QColor(want.pixel(x, y)).name().toStdString();
    return "";
}

// What the screen shows of the window (its backing store).
QImage OnScreen(QWidget* w) {
    // This is the window as the screen holds it, not a fresh render. Converting to RGB32 makes it
    // comparable with the reference.
    return QGuiApplication::primaryScreen()
        ->grabWindow(w->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST_F(Editors, LightFramesShowWhatPaintingEveryButtonShows) {
    // For every layout and each of five frames, both the screen and a fresh grab must match the
    // reference painted child by child.
    WriteKeyPictures(folder);
    // Separate key and light buttons at the same place (the device pictures).
    auto pairs = [](int i, const std::string& pos) {
        return "<DeviceKeyButton name=\"key_" + std::to_string(i) + "\" float=\"true\" pos=\"" +
               pos + "\" normalimage=\"framed_key.png\"/><DeviceKeyButton name=\"light_" +
               std::to_string(i) + "\" float=\"true\" pos=\"" + pos +
               "\" lightimage=\"soft_light.png\" mouse=\"false\"/>";
    };
    // One button with both pictures (the demo skin).
    auto combined = [](int i, const std::string& pos) {
        return "<DeviceKeyButton name=\"light_" + std::to_string(i) + "\" float=\"true\" pos=\"" +
               pos + "\" normalimage=\"framed_key.png\" lightimage=\"soft_light.png\"/>";
    };
    // Button i goes in column i % 3 and row i / 3. A step of 26 leaves gaps between the 20-pixel
    // buttons; a step of 14 overlaps them by 6.
    auto place = [](int i, int step) {
        return std::to_string(8 + (i % 3) * step) + "," + std::to_string(6 + (i / 3) * step) +
               ",20,20";
    };
    // Six buttons in two rows, `step` pixels apart (below 20 they overlap).
    auto grid = [&](auto button, int step) {
        std::string out;
        for (int i = 0; i < 6; ++i)
            out += button(i, place(i, step));
        return out;
    };
    // All key buttons first, then all light buttons.
    std::string keysFirst;
    for (int i = 0; i < 6; ++i)
        keysFirst += "<DeviceKeyButton name=\"key_" + std::to_string(i) +
                     "\" float=\"true\" pos=\"" + place(i, 26) +
                     "\" normalimage=\"framed_key.png\"/>";
    for (int i = 0; i < 6; ++i)
        keysFirst += "<DeviceKeyButton name=\"light_" + std::to_string(i) +
                     "\" float=\"true\" pos=\"" + place(i, 26) +
                     "\" lightimage=\"soft_light.png\"/>";
    // Side by side at different heights: a repaint region cuts each light
    // into bands.
    std::string staggered;
    // The buttons are 12 wide and 14 apart, and their tops step by 7 down three rows.
    for (int i = 0; i < 6; ++i)
        staggered +=
            pairs(i, std::to_string(4 + i * 14) + "," + std::to_string(6 + (i % 3) * 7) + ",12,20");
    // Lights whose picture cannot be loaded show what lies below them.
    std::string missing = grid(pairs, 26);
    // 14 is the length of "soft_light.png". Every occurrence is swapped for a file that was never
    // written.
    for (size_t at = 0; (at = missing.find("soft_light.png", at)) != std::string::npos;)
        missing.replace(at, 14, "gone_light.png");
    struct Case {
        const char* what;
        std::string panelColor;
        std::string children;
        uint32_t under;  // the colour of the panel's parent
    } cases[] = {
        {"opaque panel, lights apart", "#FF202428", grid(pairs, 26), 0xFF000000},
        {"opaque panel, lights at staggered heights", "#FF202428", staggered, 0xFF000000},
        {"opaque panel, lights overlapping", "#FF202428", grid(pairs, 14), 0xFF000000},
        {"opaque panel, combined buttons", "#FF202428", grid(combined, 26), 0xFF000000},
        {"opaque panel, light pictures missing", "#FF202428", missing, 0xFF000000},
        {"transparent panel", "#00000000", grid(pairs, 26), 0xFF000000},
        {"half transparent panel, overlapping", "#80406080", grid(pairs, 14), 0xFF000000},
        {"transparent panel, keys first", "#00000000", keysFirst, 0xFF336699},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char under[16];
        // The parent colour is formatted as a skin colour string such as #FF000000.
        std::snprintf(under, sizeof under, "#%08X", c.under);
        // A 17-high label above and a 13-wide label to the left put the panel at (13,17), away
        // from the window origin.
        ASSERT_NE(Open("<Label height=\"17\"/><HorizontalLayout height=\"70\" bkcolor=\"" +
                       std::string(under) +
                       "\"><Label width=\"13\"/>"
                       "<SelectPanel name=\"device_key_light\" width=\"90\" bkcolor=\"" +
                       c.panelColor + "\">" + c.children + "</SelectPanel></HorizontalLayout>"),
                  nullptr);
        CControlUI* panel = C("device_key_light");
        ASSERT_EQ(panel->GetPos().topLeft(), QPoint(13, 17));
        std::vector<CDeviceKeyButtonUI*> lights;
        for (int i = 0; i < 6; ++i)
            lights.push_back(
                static_cast<CDeviceKeyButtonUI*>(C(("light_" + std::to_string(i)).c_str())));
        struct Frame {
            uint32_t colors[6];
            uint32_t alpha;
            bool off3;
            const char* image1;  // a new light picture for light 1
        } frames[] = {
            {{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x123456, 0xFFAA00}, 200, false, nullptr},
            {{0xFF0000, 0x00FF00, 0x7F7F7F, 0xFFFFFF, 0x123456, 0x00AAFF}, 200, true, nullptr},
            {{0x10E0A0, 0x00FF00, 0x7F7F7F, 0xFFFFFF, 0x654321, 0x00AAFF}, 77, false, nullptr},
            {{0x10E0A0, 0x00FF00, 0x7F7F7F, 0xFFFFFF, 0x654321, 0x00AAFF},
             77,
             false,
             "hard_light.png"},
            {{0x10E0A0, 0xFF00FF, 0x7F7F7F, 0xFFFFFF, 0x654321, 0x00AAFF}, 200, false, nullptr},
        };
        for (const Frame& f : frames) {
            if (f.image1) lights[1]->SetAttribute("lightimage", f.image1);
            for (int i = 0; i < 6; ++i)
                lights[size_t(i)]->SetLightPaint(f.colors[i], f.alpha, !(f.off3 && i == 3));
            panel->Invalidate();
            Pump(20);
            // Two checks are made: the screen catches stale parts left by partial repaints, and
            // the grab checks a full render.
            QImage expect = PaintedByHand(panel, c.under);
            QRect area = panel->GetPos();
            EXPECT_EQ(FirstDifference(OnScreen(wnd->GetHWND()).copy(area), expect), "");
            EXPECT_EQ(
                FirstDifference(Shot().convertToFormat(QImage::Format_RGB32).copy(area), expect),
                "");
        }
    }
}

// A transparent panel copies what its parent painted below it once, and
// copies it again after anything below changed: its parent's colour, a
// control under it, its place.
TEST_F(Editors, TransparentPanelFollowsWhatLiesBelowIt) {
    WriteKeyPictures(folder);
    std::string children;
    for (int i = 0; i < 3; ++i) {
        const std::string pos = std::to_string(8 + i * 26) + ",6,20,20";
        children += "<DeviceKeyButton name=\"key_" + std::to_string(i) +
                    "\" float=\"true\" pos=\"" + pos +
                    "\" normalimage=\"framed_key.png\"/><DeviceKeyButton name=\"light_" +
                    std::to_string(i) + "\" float=\"true\" pos=\"" + pos +
                    "\" lightimage=\"soft_light.png\" mouse=\"false\"/>";
    }
    // The panel has no background colour, so it is transparent. The floating label "below" spans x
    // 0 to 30 of the row, under the panel's first 17 columns.
    ASSERT_NE(Open("<Label height=\"17\"/><HorizontalLayout name=\"under\" height=\"40\" "
                   "bkcolor=\"#FF000000\"><Label name=\"below\" float=\"true\" "
                   "pos=\"0,0,30,40\"/><Label width=\"13\"/><SelectPanel "
                   "name=\"device_key_light\" width=\"90\">" +
                   children + "</SelectPanel><Label name=\"beside\"/></HorizontalLayout>"),
              nullptr);
    auto* panel = static_cast<CSelectPanelUI*>(C("device_key_light"));
    std::vector<CDeviceKeyButtonUI*> lights;
    for (int i = 0; i < 3; ++i)
        lights.push_back(
            static_cast<CDeviceKeyButtonUI*>(C(("light_" + std::to_string(i)).c_str())));
    uint32_t colour = 0x102030;
    // One frame of new colours; the screen must show the panel over `below`.
    auto frameShows = [&](const QImage& below) {
        // Adding to the colour each frame gives every call a new colour. Identical colours would
        // paint nothing.
        colour += 0x0F1D2B;
        for (CDeviceKeyButtonUI* l : lights)
            l->SetLightPaint(colour & 0xFFFFFF, 200, true);
        panel->Invalidate();
        Pump(20);
        return FirstDifference(OnScreen(wnd->GetHWND()).copy(panel->GetPos()),
                               PaintedOver(panel, below));
    };
    QImage black(panel->GetPos().size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(frameShows(black), "");
    EXPECT_EQ(frameShows(black), "");
    // Two frames over an unchanged background take a single copy of what lies below.
    EXPECT_EQ(panel->UnderCaptures(), 1);
    // The panel paints every pixel itself from its copy, so the widget is marked opaque to its
    // paint events.
    EXPECT_TRUE(panel->GetWidget()->testAttribute(Qt::WA_OpaquePaintEvent));

    // The parent's colour changes.
    C("under")->SetBkColor(0xFF336699);
    QImage blue(black.size(), QImage::Format_RGB32);
    blue.fill(QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(frameShows(blue), "");
    EXPECT_EQ(panel->UnderCaptures(), 2);

    // A control painted before the panel and under part of it changes.
    C("below")->SetBkColor(0xFF20C040);
    QImage part = blue;
    // The panel starts 13 pixels into the row, so the label covers panel columns 0 to 16 over the
    // full 40-pixel height.
    QPainter(&part).fillRect(QRect(0, 0, 30 - 13, 40), QColor(0x20, 0xC0, 0x40));
    EXPECT_EQ(frameShows(part), "");
    EXPECT_EQ(panel->UnderCaptures(), 3);

    // A control beside it, or one of its own lights, changes nothing below.
    C("beside")->SetBkColor(0xFFFFFFFF);
    // Changes outside the area below the panel take no new copy.
    EXPECT_EQ(frameShows(part), "");
    EXPECT_EQ(panel->UnderCaptures(), 3);
}

TEST_F(Editors, OnlyChangedLightsRepaintAndNothingPaintsOffScreen) {
    WriteKeyPictures(folder);
    CountingPanel* counting = nullptr;
    folder.Write("e.xml",
                 "<Window size=\"300,120\"><VerticalLayout bkcolor=\"#FF000000\">"
                 "<SelectPanel name=\"device_key_light\" height=\"100\" bkcolor=\"#FF202428\">"
                 "<DeviceKeyButton name=\"light_0\" float=\"true\" pos=\"10,10,20,20\" "
                 "lightimage=\"soft_light.png\"/>"
                 "<DeviceKeyButton name=\"light_1\" float=\"true\" pos=\"50,10,20,20\" "
                 "lightimage=\"soft_light.png\"/>"
                 "</SelectPanel></VerticalLayout></Window>");
    // The window is built by hand so the createControl hook can swap CountingPanel in for the
    // SelectPanel element. It is created hidden and only counted once it is exposed.
    wnd = std::make_unique<RecordingWnd>("e.xml");
    wnd->createControl = [&](const char* name) -> CControlUI* {
        if (std::string(name) != "SelectPanel") return nullptr;
        counting = new CountingPanel();
        return counting;
    };
    ASSERT_TRUE(wnd->Create(nullptr, "test", ui::UI_WNDSTYLE_FRAME & ~ui::WS_VISIBLE, 0));
    wnd->ShowWindow(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wnd->GetHWND()));
    Pump(20);
    ASSERT_NE(counting, nullptr);
    auto* l0 = static_cast<CDeviceKeyButtonUI*>(C("light_0"));
    auto* l1 = static_cast<CDeviceKeyButtonUI*>(C("light_1"));
    const QPoint mid0 = l0->GetPos().center(), mid1 = l1->GetPos().center();
    l0->SetLightPaint(0x00FF00, 255, true);
    l1->SetLightPaint(0x0000FF, 255, true);
    counting->Invalidate();
    Pump(20);
    // The centre of the soft light is at edge 9, where its alpha is 255, so the full light colour
    // shows there.
    ASSERT_EQ(OnScreen(wnd->GetHWND()).pixel(mid0), qRgb(0, 255, 0));
    const int rebuilds = counting->BaseRebuilds();

    // Same colours again, from the panel and from a light: nothing is painted.
    counting->paints = 0;
    int repaints = counting->OverlayRepaints();
    // Setting light 0 to the colour it already has leaves the panel with nothing to paint.
    l0->SetLightPaint(0x00FF00, 255, true);
    counting->Invalidate();
    Pump(20);
    EXPECT_EQ(counting->paints, 0);
    EXPECT_EQ(counting->OverlayRepaints(), repaints);

    // One light changes: one light is repainted and shows its colour.
    l1->SetLightPaint(0xFF0000, 255, true);
    counting->Invalidate();
    Pump(20);
    // One changed light costs one panel paint and one overlay repaint. The cached base picture is
    // not rebuilt.
    EXPECT_EQ(counting->paints, 1);
    EXPECT_EQ(counting->OverlayRepaints(), repaints + 1);
    QImage screen = OnScreen(wnd->GetHWND());
    EXPECT_EQ(screen.pixel(mid1), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(mid0), qRgb(0, 255, 0));
    EXPECT_EQ(counting->BaseRebuilds(), rebuilds);  // the cached picture stays

    // Hidden: the colour is stored, nothing is painted or composed.
    for (bool minimise : {false, true}) {
        SCOPED_TRACE(minimise ? "minimised" : "hidden");
        // Both hiding and minimising take the panel off the screen, and each is checked in turn.
        if (minimise)
            wnd->GetHWND()->showMinimized();
        else
            wnd->ShowWindow(false);
        Pump(20);
        ASSERT_EQ(wnd->GetHWND()->isMinimized(), minimise);
        EXPECT_FALSE(counting->IsOnScreen());
        counting->paints = 0;
        repaints = counting->OverlayRepaints();
        uint32_t color = minimise ? 0x00FFFF : 0xFFFF00;
        l0->SetLightPaint(color, 255, true);
        counting->Invalidate();
        Pump(20);
        EXPECT_EQ(counting->paints, 0);
        EXPECT_EQ(counting->OverlayRepaints(), repaints);
        // The light still keeps the new colour while nothing is painted.
        EXPECT_EQ(l0->GetLightColor(), color);
        wnd->GetHWND()->showNormal();
        Pump(20);
        // After the window is shown again, one invalidation brings the screen up to the stored
        // colour.
        counting->Invalidate();  // the next light frame brings the picture up to date
        Pump(20);
        EXPECT_EQ(OnScreen(wnd->GetHWND()).pixel(mid0),
                  qRgb(int(color >> 16), int((color >> 8) & 0xFF), int(color & 0xFF)));
    }
}

TEST_F(Editors, PannableImageShowsTheDraggedColumns) {
    ASSERT_NE(Open("<HorizontalLayout height=\"50\"><HandImgSelectButton name=\"pan\" "
                   "width=\"100\" height=\"50\""
                   " handimage=\"ramp.png\" bkcolor=\"#00000000\"/></HorizontalLayout>"),
              nullptr);
    auto* pan = static_cast<CHandImgSelectButtonUI*>(C("pan"));
    EXPECT_EQ(pan->GetImageSize(), QSize(300, 50));
    // The 100-wide button shows columns 0 to 100 of the 300-wide picture.
    EXPECT_EQ(pan->GetDrawString(), "file='ramp.png' source='0,0,100,50'");
    QPoint p = pan->GetPos().center();
    Mouse(pan, QEvent::MouseButtonPress, p);
    // Dragging 40 pixels left moves the source window 40 columns right, to 40–140.
    Mouse(pan, QEvent::MouseMove, p - QPoint(40, 0), Qt::LeftButton);
    EXPECT_EQ(pan->GetSourceRect().left(), 40);
    EXPECT_EQ(pan->GetSourceRect().right() + 1, 140);
    Pump();
    QImage shot = Shot();
    // The button's first column now shows picture column 40, whose red is 40 / 2 = 20.
    EXPECT_EQ(qRed(At(shot, pan->GetPos().topLeft() + QPoint(0, 10))), 20);  // column 40
    // This leaves the drag 20 pixels right of the press, which would mean column -20. The source
    // is held at 0 instead.
    Mouse(pan, QEvent::MouseMove, p + QPoint(20, 0), Qt::LeftButton);
    Mouse(pan, QEvent::MouseButtonRelease, p + QPoint(20, 0));
    EXPECT_EQ(pan->GetSourceRect().left(), 0);
    EXPECT_EQ(pan->GetSourceRect().right() + 1, 100);
    EXPECT_EQ(pan->GetDrawString(), "file='ramp.png' source='0,0,100,50'");
    auto trail = wnd->Trail();
    // Dragging raises no enter or leave notifications.
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "msenter:pan") +
                  std::count(trail.begin(), trail.end(), "msleave:pan"),
              0);
}

TEST_F(Editors, HandImageButtonHoverAndClick) {
    ASSERT_NE(Open("<HorizontalLayout height=\"40\"><HandImgButton name=\"logo\" width=\"80\" "
                   "handimage=\"file='blue.png' dest='10,10,20,20'\"/>"
                   "</HorizontalLayout>"),
              nullptr);
    CControlUI* b = C("logo");
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(HostOf(b), &enter);
    Click(b);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(HostOf(b), &leave);
    auto trail = wnd->Trail();
    // Enter, click and leave are reported in the order they happen, with the button as sender.
    EXPECT_EQ(trail, (std::vector<std::string>{"msenter:logo", "click:logo", "msleave:logo"}));
    QImage shot = Shot();
    QPoint tl = b->GetPos().topLeft();
    EXPECT_EQ(At(shot, tl + QPoint(15, 15)), qRgb(0, 0, 255));  // inside dest
    EXPECT_NE(At(shot, tl + QPoint(25, 25)), qRgb(0, 0, 255));  // outside dest
}

TEST_F(Editors, LevelDisplayDrawsOneBarPerTwoPixels) {
    ASSERT_NE(Open("<HorizontalLayout height=\"100\"><AudioRecord name=\"rec\" "
                   "width=\"300\"/></HorizontalLayout>"),
              nullptr);
    auto* rec = static_cast<CAudioRecordUI*>(C("rec"));
    auto bars = rec->BarRects();
    // Bar i sits at x = 2i, so a 300-wide display holds 150 bars.
    ASSERT_EQ(bars.size(), 150u);
    EXPECT_EQ(bars[0].height(), 0);                   // level 0
    // Bar height is level × control height / 8192: 120 × 100 / 8192 = 1.
    EXPECT_EQ(bars[120].height(), 120 * 100 / 8192);  // level 120 -> 1 pixel
    QImage shot = Shot();
    QPoint tl = rec->GetPos().topLeft();
    // Bar 120 at x 240 fills only the bottom row. The odd column 241 and the row above stay white.
    EXPECT_EQ(At(shot, tl + QPoint(240, 99)), qRgb(0, 0, 0));
    EXPECT_EQ(At(shot, tl + QPoint(241, 99)), qRgb(255, 255, 255));
    EXPECT_EQ(At(shot, tl + QPoint(240, 97)), qRgb(255, 255, 255));
    // Level(255) reads 255, while Level(300) gives 0.
    EXPECT_EQ(rec->Level(300), 0);
    EXPECT_EQ(rec->Level(255), 255);
}

TEST_F(Editors, ComboEditElementBuildsItsItemAndRaisesReturn) {
    // The element builds its item from this layout in the skin folder. The test writes it before
    // opening the window.
    folder.Write("XML/CustomControlXML/ComboEditElementItem.xml",
                 "<HorizontalLayout><Label name=\"text1\"/><Label name=\"text2\"/><Edit "
                 "name=\"delay_edit\"/></HorizontalLayout>");
    ASSERT_NE(Open("<List name=\"macro_action_list\"><ComboEditContainerElement "
                   "name=\"macro_action\" normalimage=\"red.png\">"
                   "<Label name=\"placeholder\"/></ComboEditContainerElement></List>"),
              nullptr);
    auto* el = static_cast<CComboEditContainerElementUI*>(C("macro_action"));
    EXPECT_EQ(el->GetInterface("ComboEditContainerElement"), el);
    ASSERT_NE(el->Text1(), nullptr);
    EXPECT_NE(el->Text2(), nullptr);
    EXPECT_NE(el->DelayEdit(), nullptr);
    // The item built from the layout replaces the children declared in the window's skin.
    EXPECT_EQ(C("placeholder"), nullptr);  // the built item replaced the children
    // Return is sent to the element's host widget and raises an item activation followed by a
    // return notification.
    QTest::keyClick(HostOf(el), Qt::Key_Return);
    EXPECT_EQ(wnd->Trail(),
              (std::vector<std::string>{"itemactivate:macro_action", "return:macro_action"}));
}
