/*
 * Holds fixed tables of the supported HID interfaces, device kinds and update entries, and maps a
 * device path or an interface row onto them. ParseHidPathIds reduces a path to vendor, product,
 * interface and collection numbers, and FindInterfaceByPath or FindInterfaceByCaps matches those
 * numbers against the interface table. ResolvePrimaryRow then turns a row into its primary command
 * row, following receiver-to-cable partner links, and KindOfRow looks that row up in the device
 * catalog, whose index is the DeviceKind. Each table is a function-local static built on first use
 * and never changed.
 */
#include "hid/Catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace hid {

namespace {

constexpr uint16_t kVendor = 0x320F;
constexpr uint16_t kHeadsetVendor = 0x0C76;
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x92;
constexpr uint16_t kConsumerPage = 0x000C;
constexpr uint16_t kConsumerUsage = 0x01;

// Every Row gets the same vendor and interface number 1, and the channel alone picks the usage
// page and usage: command rows get the vendor page and usage, all other rows the consumer ones.
// partner is an index into InterfaceTable, and ResolveCommandRow reads it only when hasPartner is
// 1.
HidInterfaceEntry Row(uint16_t productId, uint16_t collection, DeviceTypeCode type,
                      uint16_t channel, uint16_t hasPartner, uint16_t partner) {
    HidInterfaceEntry e;
    e.vendorId = kVendor;
    e.productId = productId;
    e.interfaceNumber = 1;
    e.collectionNumber = collection;
    e.typeCode = type;
    e.channel = channel;
    e.usagePage = channel == kChannelCommand ? kVendorPage : kConsumerPage;
    e.usage = channel == kChannelCommand ? kVendorUsage : kConsumerUsage;
    e.hasPartner = hasPartner;
    e.partnerIndex = partner;
    return e;
}

// Unlike Row, this command row uses the consumer page and usage, on interface 3 with collection 0.
// Its type is not a receiver, so ResolveCommandRow maps it to itself.
HidInterfaceEntry HeadsetRow() {
    HidInterfaceEntry e;
    e.vendorId = kHeadsetVendor;
    e.productId = 0x1630;
    e.interfaceNumber = 3;
    e.collectionNumber = 0;
    e.typeCode = kTypeHeadset;
    e.channel = kChannelCommand;
    e.usagePage = kConsumerPage;
    e.usage = kConsumerUsage;
    return e;
}

// Compares only the four numbers a path yields; usage page, usage and partner fields are ignored.
bool SameIds(const HidInterfaceEntry& e, const HidPathIds& ids) {
    return e.vendorId == ids.vendorId && e.productId == ids.productId &&
           e.collectionNumber == ids.collectionNumber && e.interfaceNumber == ids.interfaceNumber;
}

// Gives -1 for any non-hex character, and that value ends a number in ParseHexAfterMarker.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Returns the position of the first case-insensitive match, so "VID_" and "vid_" are found alike;
// an empty needle matches at 0.
size_t FindNoCase(std::string_view hay, std::string_view needle) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && std::tolower(static_cast<unsigned char>(hay[i + k])) ==
                                        std::tolower(static_cast<unsigned char>(needle[k]))) {
            ++k;
        }
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

const char* const kOptionXml = "XML\\CustomControlXML\\DeviceOption.xml";
const char* const kOptionHeader = "tab_header_device";
const char* const kPowerSwitch = "device_power_switch";
const char* const kLightConfig = "korva_light";

}  // namespace

// Rows come in command/event pairs per product, and the partner indexes link each receiver pair to
// its cable pair and back: row 2 to 0 and 0 to 2, row 6 to 4 and 4 to 6. ResolveCommandRow relies
// on these indexes, so reordering rows breaks them.
const std::array<HidInterfaceEntry, kInterfaceRowCount>& InterfaceTable() {
    static const std::array<HidInterfaceEntry, kInterfaceRowCount> table = {
        Row(0x5084, 4, kTypeKeyboard, kChannelCommand, 1, 2),
        Row(0x5084, 3, kTypeKeyboard, kChannelEvent, 1, 3),
        Row(0x50EC, 4, kTypeKeyboardReceiver, kChannelCommand, 1, 0),
        Row(0x50EC, 3, kTypeKeyboardReceiver, kChannelEvent, 1, 1),
        Row(0x50EF, 4, kTypeMouse, kChannelCommand, 1, 6),
        Row(0x50EF, 3, kTypeMouse, kChannelEvent, 1, 7),
        Row(0x221D, 4, kTypeMouseReceiver, kChannelCommand, 1, 4),
        Row(0x221D, 3, kTypeMouseReceiver, kChannelEvent, 1, 5),
        Row(0x1004, 4, kTypeMousePad, kChannelCommand, 0, 0),
        Row(0x1004, 3, kTypeMousePad, kChannelEvent, 0, 0),
        HeadsetRow(),
    };
    return table;
}

// Each entry's position is its DeviceKind, because FindDeviceKind returns the index; reordering
// changes every kind.
const std::array<DeviceCatalogEntry, kDeviceRowCount>& DeviceCatalog() {
    static const std::array<DeviceCatalogEntry, kDeviceRowCount> table = {{
        {kOptionXml, kOptionHeader, kPowerSwitch, "mouse", 1, 0x320F, 0x50EF, 2, 0,
         "XML\\DeviceXml\\mousedevice.xml", 15, 11, 1, -1, kLightConfig},
        {kOptionXml, kOptionHeader, kPowerSwitch, "keyboard", 0, 0x320F, 0x5084, 1, 0,
         "XML\\DeviceXml\\keyboarddevice.xml", 170, 170, 0, -1, kLightConfig},
        {kOptionXml, kOptionHeader, kPowerSwitch, "MousePad", 2, 0x320F, 0x1004, 3, 0,
         "XML\\DeviceXml\\mousepaddevice.xml", 15, 0, 0, -1, kLightConfig},
        {kOptionXml, kOptionHeader, kPowerSwitch, "HD", 3, 0x0C76, 0x1630, 7, 0,
         "XML\\DeviceXml\\ze6533device.xml", 13, 0, 0, -1, kLightConfig},
    }};
    return table;
}

const std::array<UpdateCatalogEntry, kUpdateRowCount>& UpdateCatalog() {
    static const std::array<UpdateCatalogEntry, kUpdateRowCount> table = {{
        {1, 1, 0, "KORVA", "QM27R04B", "MS", "MS", ""},
        {1, 1, 0, "KORVA", "QM27R03B", "KB", "KB", ""},
        {2, 1, 0, "KORVA", "QM27R12B_1", "J62", "J62", ""},
        {0, 1, 0, "KORVA", "ALL", "BROMMELIVANTOS", "AP", "V1001"},
    }};
    return table;
}

// Reads hex digits right after the first case-insensitive match of the marker, up to the first
// non-hex character; "vid_320F&" gives 0x320F. A missing marker or no digits gives 0, and extra
// digits push the earlier ones out, so "pid_12345" gives 0x2345.
uint16_t ParseHexAfterMarker(std::string_view path, std::string_view marker) {
    const size_t at = FindNoCase(path, marker);
    if (at == std::string_view::npos) return 0;
    uint32_t value = 0;  // only the low 16 bits are kept
    for (size_t i = at + marker.size(); i < path.size(); ++i) {
        const int d = HexDigit(path[i]);
        if (d < 0) break;
        value = ((value << 4) | uint32_t(d)) & 0xFFFFu;
    }
    return static_cast<uint16_t>(value);
}

// "fuzz#vid_0001&pid_0002&mi_00&col03" gives vendor 1, product 2, interface 0 and collection 3. A
// path with no "&col" gets collection 0, which matches only the headset row.
HidPathIds ParseHidPathIds(std::string_view path) {
    HidPathIds ids;
    ids.vendorId = ParseHexAfterMarker(path, "vid_");
    ids.productId = ParseHexAfterMarker(path, "pid_");
    ids.interfaceNumber = ParseHexAfterMarker(path, "&mi_");
    ids.collectionNumber = ParseHexAfterMarker(path, "&col");
    return ids;
}

// Returns the first row whose four numbers all match. The two rows of one product differ only by
// collection, so the collection number decides between command and event.
std::optional<size_t> FindInterfaceByPath(const HidPathIds& ids) {
    const auto& table = InterfaceTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (SameIds(table[i], ids)) return i;
    }
    return std::nullopt;
}

// Works like FindInterfaceByPath but also requires the usage page and usage, and returns the row
// together with its type and channel.
std::optional<InterfaceMatch> FindInterfaceByCaps(const HidPathIds& ids, uint16_t usagePage,
                                                  uint16_t usage) {
    const auto& table = InterfaceTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        if (SameIds(e, ids) && e.usagePage == usagePage && e.usage == usage) {
            return InterfaceMatch{i, e.typeCode, e.channel};
        }
    }
    return std::nullopt;
}

// Returns -1 when nothing matches, and ResolvePrimaryRow checks for that value.
int FindInterfaceRow(DeviceTypeCode typeCode, uint16_t channel, uint16_t vendorId,
                     uint16_t productId) {
    const auto& table = InterfaceTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        if (e.typeCode == typeCode && e.channel == channel && e.vendorId == vendorId &&
            e.productId == productId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The catalog index becomes the DeviceKind; kKindNone comes back when no entry matches all four
// values.
DeviceKind FindDeviceKind(int vendorId, int productId, int typeCode, int channel) {
    const auto& table = DeviceCatalog();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        if (e.vendorId == vendorId && e.productId == productId && e.typeCode == typeCode &&
            e.channel == channel) {
            return static_cast<DeviceKind>(i);
        }
    }
    return kKindNone;
}

// Compares every identifying field but leaves out the partner links.
bool SameInterface(const HidInterfaceEntry& a, const HidInterfaceEntry& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId &&
           a.interfaceNumber == b.interfaceNumber && a.collectionNumber == b.collectionNumber &&
           a.typeCode == b.typeCode && a.channel == b.channel && a.usagePage == b.usagePage &&
           a.usage == b.usage;
}

namespace {

// A receiver's command row resolves to its cable partner when the partner
// points back; every other command row to itself.
size_t ResolveCommandRow(size_t row) {
    const auto& table = InterfaceTable();
    const auto& e = table[row];
    // The back-pointer check refuses a one-way link, and the bounds check guards partnerIndex. Row
    // 2 points to 0 and row 0 points back to 2, so row 2 resolves to 0.
    if (IsReceiverType(e.typeCode) && e.hasPartner == 1 && e.partnerIndex < table.size() &&
        table[e.partnerIndex].partnerIndex == row) {
        return e.partnerIndex;
    }
    return row;
}

}  // namespace

// An out-of-range row comes back unchanged. An event row goes through its product's command row
// first: row 3 finds command row 2, which resolves to row 0.
size_t ResolvePrimaryRow(size_t row) {
    const auto& table = InterfaceTable();
    if (row >= table.size()) return row;
    const auto& e = table[row];
    if (e.channel == kChannelCommand) return ResolveCommandRow(row);
    if (e.channel == kChannelEvent) {
        const int command = FindInterfaceRow(e.typeCode, kChannelCommand, e.vendorId, e.productId);
        if (command < 0) return row;
        return ResolveCommandRow(static_cast<size_t>(command));
    }
    return row;
}

bool IsReceiverType(DeviceTypeCode typeCode) {
    return typeCode == kTypeMouseReceiver || typeCode == kTypeKeyboardReceiver;
}

DeviceTypeCode KindTypeOf(DeviceTypeCode typeCode) {
    if (typeCode == kTypeMouseReceiver) return kTypeMouse;
    if (typeCode == kTypeKeyboardReceiver) return kTypeKeyboard;
    return typeCode;
}

// KindTypeOf turns any receiver type that resolution left in place into its cable type before the
// catalog lookup compares type codes.
DeviceKind KindOfRow(size_t row) {
    const auto& table = InterfaceTable();
    if (row >= table.size()) return kKindNone;
    const auto& primary = table[ResolvePrimaryRow(row)];
    return FindDeviceKind(primary.vendorId, primary.productId, KindTypeOf(primary.typeCode),
                          primary.channel);
}

// Keeps one entry per distinct vendor/product pair, in table order; each product's command and
// event rows collapse into one, giving six pairs.
std::vector<UsbProductId> SupportedUsbProducts() {
    std::vector<UsbProductId> ids;
    for (const HidInterfaceEntry& e : InterfaceTable()) {
        const UsbProductId id{e.vendorId, e.productId};
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// Formats uppercase four-digit hex with a wildcard device field: vendor 0x320F and product 0x5084
// give "usb:v320Fp5084d*", 16 characters, well within the 32-byte buffer.
std::string UsbModalias(UsbProductId id) {
    char text[32];
    std::snprintf(text, sizeof text, "usb:v%04Xp%04Xd*", unsigned(id.vendorId),
                  unsigned(id.productId));
    return text;
}

}  // namespace hid
