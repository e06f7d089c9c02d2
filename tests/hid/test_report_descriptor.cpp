// The report-descriptor parser and the decoding helpers, against descriptors
// of real devices written out byte by byte, and against malformed ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hid/ReportDescriptor.h"
#include "tests/hid/DescriptorFixtures.h"

using namespace hid;

namespace {

using Bytes = std::vector<uint8_t>;

// The boot keyboard: modifiers, reserved byte, LEDs out, six-key array.
const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0,
};

// A five-button wheel mouse with report ID 1, 16-bit X/Y and horizontal pan.
const Bytes kMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09, 0x19,
    0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02, 0x95, 0x03,
    0x75, 0x01, 0x81, 0x01, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x00, 0x80, 0x26, 0xFF,
    0x7F, 0x75, 0x10, 0x95, 0x02, 0x81, 0x06, 0x09, 0x38, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08,
    0x95, 0x01, 0x81, 0x06, 0x05, 0x0C, 0x0A, 0x38, 0x02, 0x95, 0x01, 0x81, 0x06, 0xC0, 0xC0,
};

// Interface 1 of a gaming keyboard: system control (ID 2), a consumer-control
// key array (ID 3), a 16-bit event value on the consumer page (ID 5) and the
// vendor command collection (ID 4, page 0xFF1C usage 0x92, 64 bytes each way).
const Bytes kCommandInterface = {
    0x05, 0x01, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x02, 0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25,
    0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xC0,  //
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x19, 0x00, 0x2A, 0x3C, 0x02, 0x15, 0x00,
    0x26, 0x3C, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0,  //
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05, 0x15, 0x00, 0x27, 0xFF, 0xFF, 0x00, 0x00,
    0x75, 0x10, 0x95, 0x01, 0x09, 0x01, 0x81, 0x02, 0xC0,  //
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
    0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x01, 0x95, 0x3F, 0x91, 0x02, 0xC0,
};

// Records a failed parse with its error but returns the result anyway, so callers guard indexing
// with ASSERT on the collection count.
ParsedDescriptor Parse(const Bytes& d) {
    ParsedDescriptor p;
    std::string error;
    EXPECT_TRUE(ParseReportDescriptor(d.data(), d.size(), p, &error)) << error;
    return p;
}

// Without report IDs, reportIds holds a single 0 and ReportBytes still counts the ID byte. Input
// is 1 + 8 bytes; output is 1 + 1 for the five LEDs and their padding bits.
TEST(ReportDescriptor, BootKeyboard) {
    const ParsedDescriptor p = Parse(kBootKeyboard);
    ASSERT_EQ(p.collections.size(), 1u);
    EXPECT_FALSE(p.usesReportIds);
    const HidCollectionInfo& c = p.collections[0];
    EXPECT_EQ(c.usagePage, 0x01);
    EXPECT_EQ(c.usage, 0x06);
    EXPECT_EQ(c.reportIds, std::vector<uint8_t>{0});
    EXPECT_EQ(c.ReportBytes(ReportType::Input), 9);  // ID byte + 8
    EXPECT_EQ(c.ReportBytes(ReportType::Output), 2);
    EXPECT_EQ(c.ReportBytes(ReportType::Feature), 0);
    // Modifiers and the key array are the two input button capabilities. The constant reserved
    // byte and the LED padding give none, which is why caps holds only three entries.
    EXPECT_EQ(c.CountCaps(ReportType::Input, true), 2u);
    EXPECT_EQ(c.CountCaps(ReportType::Input, false), 0u);
    EXPECT_EQ(c.CountCaps(ReportType::Output, true), 1u);
    // 14 is the 8 modifier usages plus the 6 array slots.
    EXPECT_EQ(MaxUsageListLength(c, ReportType::Input, 0x07), 14u);  // 8 modifiers + 6 keys

    ASSERT_EQ(c.caps.size(), 3u);  // modifiers, LEDs, keys in descriptor order
    const HidCapability& keys = c.caps[2];
    EXPECT_TRUE(keys.isArray);
    EXPECT_TRUE(keys.isRange);
    EXPECT_EQ(keys.usageMin, 0x00);
    EXPECT_EQ(keys.usageMax, 0x65);
    // 24 is the 8 bits of the ID byte plus 16 bits of modifiers and reserved byte, so the first
    // key slot is report byte 3.
    EXPECT_EQ(keys.bitOffset, 8u + 16u);
    EXPECT_EQ(keys.reportCount, 6);

    // Left shift + 'a' + 'b'.
    const uint8_t report[9] = {0, 0x02, 0, 0x04, 0x05, 0, 0, 0, 0};
    // Byte 1 bit 1 gives modifier 0xE0 + 1 = 0xE1, and bytes 3 and 4 give keys 0x04 and 0x05. Zero
    // slots give no usage, and modifiers come before keys.
    std::vector<uint16_t> usages;
    EXPECT_EQ(GetUsages(c, ReportType::Input, 0x07, report, sizeof report, usages),
              kHidStatusSuccess);
    EXPECT_EQ(usages, (std::vector<uint16_t>{0xE1, 0x04, 0x05}));
    // A report cut short never reads past its end.
    EXPECT_EQ(GetUsages(c, ReportType::Input, 0x07, report, 4, usages),
              kHidStatusInvalidReportLength);
    // Four bytes end inside the key array, so the failed call leaves usages empty instead of
    // returning the modifier it could have read.
    EXPECT_TRUE(usages.empty());
}

TEST(ReportDescriptor, MouseValuesAndScaling) {
    // 8 bytes are the ID, a byte of 5 buttons and 3 padding bits, two 16-bit axes, wheel and pan.
    // The physical collection inside the application one adds no entry.
    const ParsedDescriptor p = Parse(kMouse);
    ASSERT_EQ(p.collections.size(), 1u);  // the physical collection is not top-level
    const HidCollectionInfo& c = p.collections[0];
    EXPECT_TRUE(p.usesReportIds);
    EXPECT_EQ(c.reportIds, std::vector<uint8_t>{1});
    EXPECT_EQ(c.ReportBytes(ReportType::Input), 8);
    EXPECT_EQ(c.CountCaps(ReportType::Input, true), 1u);
    EXPECT_EQ(c.CountCaps(ReportType::Input, false), 4u);  // X, Y, wheel, pan

    // Buttons 1 and 3, X = -5, Y = 300, wheel -1, pan +2.
    const uint8_t report[8] = {1, 0x05, 0xFB, 0xFF, 0x2C, 0x01, 0xFF, 0x02};
    // Byte 1 is 0x05, setting bits 0 and 2 (buttons 1 and 3). X is 0xFFFB little-endian, Y is
    // 0x012C = 300, wheel is 0xFF and pan is 0x02.
    std::vector<uint16_t> buttons;
    EXPECT_EQ(GetUsages(c, ReportType::Input, 0x09, report, 8, buttons), kHidStatusSuccess);
    EXPECT_EQ(buttons, (std::vector<uint16_t>{1, 3}));
    uint32_t raw = 0;
    int32_t scaled = 0;
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0x01, 0x30, report, 8, raw), kHidStatusSuccess);
    EXPECT_EQ(raw, 0xFFFBu);  // raw bits, not sign-extended
    // GetScaledUsageValue reads the same 16 bits as signed, giving -5.
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0x01, 0x30, report, 8, scaled),
              kHidStatusSuccess);
    EXPECT_EQ(scaled, -5);
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0x01, 0x31, report, 8, scaled),
              kHidStatusSuccess);
    EXPECT_EQ(scaled, 300);
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0x01, 0x38, report, 8, scaled),
              kHidStatusSuccess);
    EXPECT_EQ(scaled, -1);
    // Pan is found by its own page 0x0C and usage 0x238, though it shares the report with the
    // Generic Desktop axes.
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0x0C, 0x238, report, 8, scaled),
              kHidStatusSuccess);
    EXPECT_EQ(scaled, 2);

    // Usage 0x32 does not exist here. A report with ID 2 belongs to no field of this collection. A
    // 5-byte report cuts Y, which needs bytes 4 and 5.
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0x01, 0x32, report, 8, raw),
              kHidStatusUsageNotFound);
    const uint8_t otherId[8] = {2};
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0x01, 0x30, otherId, 8, raw),
              kHidStatusIncompatibleReportId);
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0x01, 0x31, report, 5, raw),
              kHidStatusInvalidReportLength);
}

TEST(ReportDescriptor, ConsumerAndVendorCollectionsUnderReportIds) {
    const ParsedDescriptor p = Parse(kCommandInterface);
    // Each collection has one report ID, and lengths include the ID byte. So 2 is ID + one byte of
    // 3 bits and 5 padding, 3 is ID + 16 bits, and 64 is ID + 63 bytes.
    ASSERT_EQ(p.collections.size(), 4u);
    struct Expect {
        uint16_t page, usage;
        uint8_t id;
        uint16_t in, out;
    };
    const Expect expect[] = {
        {0x01, 0x80, 2, 2, 0},
        {0x0C, 0x01, 3, 3, 0},
        {0x0C, 0x01, 5, 3, 0},
        {0xFF1C, 0x92, 4, 64, 64},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const HidCollectionInfo& c = p.collections[i];
        EXPECT_EQ(c.usagePage, expect[i].page);
        EXPECT_EQ(c.usage, expect[i].usage);
        EXPECT_EQ(c.reportIds, std::vector<uint8_t>{expect[i].id});
        EXPECT_EQ(c.ReportBytes(ReportType::Input), expect[i].in);
        EXPECT_EQ(c.ReportBytes(ReportType::Output), expect[i].out);
    }
    // Consumer array: volume up.
    const HidCollectionInfo& consumer = p.collections[1];
    // The array element is 16 bits little-endian, 0x00E9.
    const uint8_t volumeUp[3] = {3, 0xE9, 0x00};
    std::vector<uint16_t> usages;
    EXPECT_EQ(GetUsages(consumer, ReportType::Input, 0x0C, volumeUp, 3, usages), kHidStatusSuccess);
    EXPECT_EQ(usages, std::vector<uint16_t>{0xE9});
    // Event value: 0x1003, in range of 0..0xFFFF (unsigned maximum).
    const HidCollectionInfo& events = p.collections[2];
    // 0x03, 0x10 read little-endian give 0x1003. With a logical range of 0..0xFFFF, the scaled
    // value equals the raw one and is not taken as negative.
    const uint8_t event[3] = {5, 0x03, 0x10};
    uint32_t raw = 0;
    int32_t scaled = 0;
    EXPECT_EQ(GetUsageValue(events, ReportType::Input, 0x0C, 0x01, event, 3, raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 0x1003u);
    EXPECT_EQ(GetScaledUsageValue(events, ReportType::Input, 0x0C, 0x01, event, 3, scaled),
              kHidStatusSuccess);
    EXPECT_EQ(scaled, 0x1003);
    // The 63 vendor bytes form one value array capability per direction.
    const HidCollectionInfo& vendor = p.collections[3];
    // 63 one-byte values make a single capability with reportCount 63 per direction, input first
    // then output, in descriptor order.
    ASSERT_EQ(vendor.caps.size(), 2u);
    EXPECT_EQ(vendor.caps[0].reportCount, 63);
    EXPECT_EQ(vendor.caps[0].bitSize, 8);
    EXPECT_EQ(vendor.caps[1].type, ReportType::Output);
}

// The four fields sit in byte 1, byte 2 (two nibbles) and byte 3 after the ID byte, giving an
// input report of 4 bytes.
TEST(ReportDescriptor, ScaledValueRangesAndNull) {
    // Vendor page, ID 1: a byte with physical 0..1000, a nibble 1..8 with a
    // null state, a nibble 1..8 without, a byte whose logical range is empty.
    const Bytes d = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01,                    //
        0x09, 0x10, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x35, 0x00, 0x46, 0xE8, 0x03,  //
        0x75, 0x08, 0x95, 0x01, 0x81, 0x02,                                      //
        0x35, 0x00, 0x45, 0x00,                                                  //
        0x09, 0x11, 0x15, 0x01, 0x25, 0x08, 0x75, 0x04, 0x81, 0x42,              //
        0x09, 0x12, 0x81, 0x02,                                                  //
        0x09, 0x13, 0x15, 0x00, 0x25, 0x00, 0x75, 0x08, 0x81, 0x02, 0xC0,
    };
    const ParsedDescriptor p = Parse(d);
    ASSERT_EQ(p.collections.size(), 1u);
    const HidCollectionInfo& c = p.collections[0];
    EXPECT_EQ(c.ReportBytes(ReportType::Input), 4);
    const uint8_t report[4] = {1, 128, 0x90, 5};  // nibbles: low 0 (null), high 9 (out of range)
    int32_t v = 0;
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0xFF00, 0x10, report, 4, v),
              kHidStatusSuccess);
    // 128 * 1000 / 255 is 501.96, and the result is 501, so the scaling truncates.
    EXPECT_EQ(v, 501);  // 128 * 1000 / 255
    // The low nibble 0 lies below the logical minimum 1 in a field with a null state, so it reads
    // as Null rather than as an error.
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0xFF00, 0x11, report, 4, v),
              kHidStatusNull);
    // The high nibble 9 exceeds the maximum 8 in a field without a null state. Scaling fails,
    // while GetUsageValue below still returns the raw 9.
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0xFF00, 0x12, report, 4, v),
              kHidStatusValueOutOfRange);
    // A logical range of 0..0 cannot be scaled, so the status is BadLogPhyValues whatever the byte
    // holds.
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0xFF00, 0x13, report, 4, v),
              kHidStatusBadLogPhyValues);
    uint32_t raw = 0;
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0xFF00, 0x12, report, 4, raw), kHidStatusSuccess);
    EXPECT_EQ(raw, 9u);
}

// Bits are read least significant first from little-endian bytes. Offset 12 with 12 bits takes the
// high nibble F of 0xF0 then 0xAB, giving 0xABF; offset 12 with 32 bits ends in the low nibble 2
// of 0x12, giving 0x2EFCDABF. The 48-bit buffer refuses 17 + 32 = 49 and offset 48 but accepts bit
// 47. Widths must be 1..32, and offset 0xFFFFFFFF must fail rather than wrap.
TEST(ReportDescriptor, ReadReportBitsAcrossBytes) {
    const uint8_t r[6] = {0x00, 0xF0, 0xAB, 0xCD, 0xEF, 0x12};
    struct Case {
        uint32_t offset;
        uint16_t bits;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {8, 4, true, 0x0},         {12, 4, true, 0xF},         {12, 12, true, 0xABF},
        {8, 32, true, 0xEFCDABF0}, {12, 32, true, 0x2EFCDABF}, {16, 32, true, 0x12EFCDAB},
        {17, 32, false, 0},        {47, 1, true, 0},           {48, 1, false, 0},
        {8, 0, false, 0},          {8, 33, false, 0},          {0xFFFFFFFFu, 8, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Preset to 123; failures leave v unchecked, so whether a failed read writes it is not
        // pinned down.
        uint32_t v = 123;
        EXPECT_EQ(ReadReportBits(r, sizeof r, c.offset, c.bits, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(ReportDescriptor, MalformedDescriptorsFailCleanly) {
    // Builds n copies of unit followed by tail, to reach nesting, push and count limits.
    auto repeat = [](Bytes unit, size_t n, Bytes tail = {}) {
        Bytes out;
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), unit.begin(), unit.end());
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    struct Case {
        const char* what;
        Bytes d;
    };
    // Limits are probed one past what is accepted: 65 collections where LimitsStillAcceptRealSizes
    // passes 64, 33 nested collections, 17 Push items, and kMaxDescriptorBytes + 1 bytes.
    const Case cases[] = {
        {"empty", {}},
        {"truncated item data", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x26, 0xFF}},
        {"truncated long item", {0xFE, 0x10, 0x00, 0x01}},
        {"End Collection first", {0xC0}},
        {"collection never closed", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01}},
        {"no collection at all", {0x05, 0x01, 0x09, 0x06}},
        {"field outside a collection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
        {"report ID 0", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x00, 0xC0}},
        {"Pop without Push", {0xB4}},
        {"Push too deep", repeat({0xA4}, 17)},
        {"data field of 257 bits",
         {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x76, 0x01, 0x01, 0x95, 0x01, 0x81, 0x02, 0xC0}},
        {"Usage Maximum after a completed range",
         {0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x29, 0x05, 0xA1, 0x01, 0xC0}},
        {"report longer than 4096 bytes",
         {0xA1, 0x01, 0x75, 0x08, 0x96, 0x00, 0x10, 0x81, 0x01, 0xC0}},
        {"huge count wraps no counter",
         {0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02,
          0xC0}},
        {"too many collections", repeat({0xA1, 0x01, 0xC0}, 65)},
        {"nested too deep", repeat({0xA1, 0x01}, 33, repeat({0xC0}, 33))},
        {"fields with and without report ID",
         {0xA1, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x81, 0x02, 0xC0}},
        {"Usage Maximum alone", {0x05, 0x01, 0x29, 0x05, 0xA1, 0x01, 0xC0}},
        {"Usage Maximum below Minimum", {0x05, 0x01, 0x19, 0x05, 0x29, 0x01, 0xA1, 0x01, 0xC0}},
        {"too long", Bytes(kMaxDescriptorBytes + 1, 0x00)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParsedDescriptor p;
        // p starts with three collections, so a failed parse that left them in place would show.
        p.collections.resize(3);
        std::string error;
        EXPECT_FALSE(ParseReportDescriptor(c.d.data(), c.d.size(), p, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(p.collections.empty()) << "a failed parse leaves nothing behind";
    }
    // Two fields that fit alone but not together.
    Bytes grows = {0xA1, 0x01};
    // Each field alone is under the report limit and only their sum exceeds it, so the error must
    // name the report as longer rather than come from a check of one field.
    for (int i = 0; i < 2; ++i)
        grows.insert(grows.end(), {0x75, 0x08, 0x96, 0x00, 0x08, 0x81, 0x01});
    grows.push_back(0xC0);
    ParsedDescriptor p;
    std::string error;
    EXPECT_FALSE(ParseReportDescriptor(grows.data(), grows.size(), p, &error));
    EXPECT_NE(error.find("longer"), std::string::npos) << error;
}

TEST(ReportDescriptor, LimitsStillAcceptRealSizes) {
    // A 4095-byte report (plus its ID byte) and 64 collections are accepted.
    const Bytes big = {0xA1, 0x01, 0x75, 0x08, 0x96, 0xFF, 0x0F, 0x81, 0x01, 0xC0};
    EXPECT_EQ(Parse(big).collections.at(0).ReportBytes(ReportType::Input), 4096);
    Bytes many;
    for (int i = 0; i < 64; ++i)
        many.insert(many.end(), {0xA1, 0x01, 0xC0});
    EXPECT_EQ(Parse(many).collections.size(), 64u);
}

TEST(ReportDescriptor, FieldsWiderThan32BitsTakeTheirRoomButAreNotDecoded) {
    // Vendor page, ID 1: an 8-bit value (usage 1), a 64-bit serial number
    // (usage 2), an 8-bit value (usage 3), eight one-bit buttons, one 40-bit
    // array element on the button page, and a 256-bit feature field.
    const Bytes d = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01,                    //
        0x15, 0x00, 0x26, 0xFF, 0x00, 0x95, 0x01,                                //
        0x09, 0x01, 0x75, 0x08, 0x81, 0x02,                                      // byte 1
        0x09, 0x02, 0x75, 0x40, 0x81, 0x02,                                      // bytes 2..9
        0x09, 0x03, 0x75, 0x08, 0x81, 0x02,                                      // byte 10
        0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x25, 0x01,                          //
        0x75, 0x01, 0x95, 0x08, 0x81, 0x02,                                      // byte 11
        0x19, 0x01, 0x29, 0x08, 0x25, 0x08, 0x75, 0x28, 0x95, 0x01, 0x81, 0x00,  // bytes 12..16
        0x06, 0x00, 0xFF, 0x09, 0x04, 0x76, 0x00, 0x01, 0xB1, 0x02, 0xC0,
    };
    const ParsedDescriptor p = Parse(d);
    ASSERT_EQ(p.collections.size(), 1u);
    const HidCollectionInfo& c = p.collections[0];
    // 17 is the ID + 1 + 8 + 1 + 1 + 5 bytes, the 64-bit and 40-bit fields taking their full
    // width. 33 is the ID + 32 bytes.
    EXPECT_EQ(c.ReportBytes(ReportType::Input), 17);
    EXPECT_EQ(c.ReportBytes(ReportType::Feature), 33);  // ID byte + 256 bits

    // Byte 1 (0x11) is usage 1 and bytes 2..9 hold the 64-bit field. Byte 10 (0x33) is usage 3,
    // byte 11 (0x05) holds buttons 1 and 3, and byte 12 starts the 40-bit element holding 3.
    uint8_t report[17] = {1, 0x11, 1, 2, 3, 4, 5, 6, 7, 8, 0x33, 0x05, 3, 0, 0, 0, 0};
    uint32_t raw = 0;
    int32_t scaled = 0;
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0xFF00, 0x01, report, 17, raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 0x11u);
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0xFF00, 0x03, report, 17, raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 0x33u) << "the field after the 64-bit one sits 8 bytes further";
    // A value wider than 32 bits is not decoded. The status is BufferTooSmall, and raw is set to 0
    // over its previous 0x33.
    EXPECT_EQ(GetUsageValue(c, ReportType::Input, 0xFF00, 0x02, report, 17, raw),
              kHidStatusBufferTooSmall);
    EXPECT_EQ(raw, 0u);
    EXPECT_EQ(GetScaledUsageValue(c, ReportType::Input, 0xFF00, 0x02, report, 17, scaled),
              kHidStatusBufferTooSmall);
    // The 256-bit feature field gives the same status.
    EXPECT_EQ(GetUsageValue(c, ReportType::Feature, 0xFF00, 0x04, report, 17, raw),
              kHidStatusBufferTooSmall);
    // The one-bit buttons decode; the 40-bit array element gives no usage.
    std::vector<uint16_t> usages;
    // The 40-bit array element holding 3 yields no usage; only the buttons do.
    EXPECT_EQ(GetUsages(c, ReportType::Input, 0x09, report, 17, usages), kHidStatusSuccess);
    EXPECT_EQ(usages, (std::vector<uint16_t>{1, 3}));
}

// Report ID 1 appears in both collections, for input in the first and for feature in the second.
// Each collection's lengths count only its own fields.
TEST(ReportDescriptor, ReportIdSharedByCollectionsForOtherTypes) {
    // Collection 1 has input report 1 (2 data bytes); collection 2 has
    // feature report 1 (8 data bytes) and input report 2 (1 data byte).
    const Bytes d = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01,  //
        0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0xC0, 0x06,
        0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x02,  //
        0x95, 0x08, 0xB1, 0x02, 0x85, 0x02, 0x09, 0x03, 0x95, 0x01, 0x81, 0x02, 0xC0,
    };
    const ParsedDescriptor p = Parse(d);
    ASSERT_EQ(p.collections.size(), 2u);
    const HidCollectionInfo& first = p.collections[0];
    const HidCollectionInfo& second = p.collections[1];
    EXPECT_EQ(first.reportIds, std::vector<uint8_t>{1});
    EXPECT_EQ(first.ReportBytes(ReportType::Input), 3);
    EXPECT_EQ(first.ReportBytes(ReportType::Feature), 0) << "the other collection's feature";
    EXPECT_EQ(second.reportIds, (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(second.ReportBytes(ReportType::Input), 2) << "report 2, not the other's report 1";
    // 9 is the ID + 8 feature bytes of report 1 in this collection.
    EXPECT_EQ(second.ReportBytes(ReportType::Feature), 9);
}

TEST(ReportDescriptor, UsageRangeInEitherOrder) {
    // Five buttons written Usage Maximum (5) first, then Usage Minimum (1);
    // then a range on another page written with an extended maximum first.
    const Bytes d = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x29, 0x05, 0x19, 0x01,  //
        0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x05, 0x81, 0x02,              //
        0x2B, 0xEA, 0x00, 0x0C, 0x00, 0x19, 0xE9, 0x95, 0x02, 0x81, 0x02,        //
        0x95, 0x01, 0x81, 0x01, 0xC0,
    };
    const ParsedDescriptor p = Parse(d);
    ASSERT_EQ(p.collections.size(), 1u);
    const HidCollectionInfo& c = p.collections[0];
    // The extended maximum carries its own page, which becomes the page of the second range.
    // Either order of minimum and maximum gives the same bounds.
    ASSERT_EQ(c.caps.size(), 2u);
    EXPECT_EQ(c.caps[0].usagePage, 0x09);
    EXPECT_EQ(c.caps[0].usageMin, 1);
    EXPECT_EQ(c.caps[0].usageMax, 5);
    EXPECT_EQ(c.caps[1].usagePage, 0x0C);
    EXPECT_EQ(c.caps[1].usageMin, 0xE9);
    EXPECT_EQ(c.caps[1].usageMax, 0xEA);
    // 0x54 sets bits 2, 4 and 6. The first two fall in the five-bit button field as buttons 3 and
    // 5, and bit 6 falls in the second range, giving 0xEA.
    const uint8_t report[2] = {0, 0x54};  // buttons 3 and 5, usage 0xEA
    std::vector<uint16_t> usages;
    EXPECT_EQ(GetUsages(c, ReportType::Input, 0x09, report, 2, usages), kHidStatusSuccess);
    EXPECT_EQ(usages, (std::vector<uint16_t>{3, 5}));
    EXPECT_EQ(GetUsages(c, ReportType::Input, 0x0C, report, 2, usages), kHidStatusSuccess);
    EXPECT_EQ(usages, std::vector<uint16_t>{0xEA});
}

// ---- descriptors of real devices (tests/hid/descriptors/, see its README) ----

Bytes LoadHexFixture(const std::string& name) {
    // An empty result is reported with the file name and still returned, so the caller's size
    // check fails as well.
    const Bytes d = testfixture::LoadDescriptorFixture(name);
    EXPECT_FALSE(d.empty()) << name;
    return d;
}

// Describes one expected top-level collection: page, usage, report IDs in order, and the input,
// output and feature lengths with the ID byte.
struct ExpectedCollection {
    uint16_t usagePage, usage;
    std::vector<uint8_t> reportIds;
    uint16_t input, output, feature;
};

TEST(ReportDescriptor, RealDevicesGiveTheirCollectionsAndLengths) {
    struct Case {
        const char* file;
        size_t bytes;
        std::vector<ExpectedCollection> collections;
    };
    // Worked out from the bytes: per report ID the bits of its fields, in
    // whole bytes, plus the ID byte.
    const Case cases[] = {
        {"apple-wireless-keyboard.hex",
         224,
         {
             {0x0001, 0x0006, {1}, 9, 2, 0},   // 8 modifiers, reserved, 6 keys; 5 LEDs + 3
             {0x000C, 0x0001, {71}, 2, 0, 0},  // battery byte
             {0x000C, 0x0001, {9, 17, 18, 19}, 2, 0, 4},  // 8 bits each; feature 9: 3 bytes
         }},
        {"mi-wireless-mouse.hex",
         136,
         {
             {0x0001, 0x0002, {1, 2}, 4, 0, 0},  // 5+3 buttons, wheel, pan; 2 x 12-bit X/Y
             {0x000C, 0x0001, {3}, 2, 0, 0},     // eight 1-bit keys
         }},
        {"framework12-touchscreen-usi.hex",
         1420,
         {
             // 5 fingers of 10 bytes, scan time, 8 padding, count, 2 padding;
             // feature 6: 256 bytes.
             {0x000D, 0x0004, {2, 4, 6}, 64, 0, 257},
             // report 13: 35 bytes with the 64-bit serial number; feature 39:
             // index, 64-bit serial, 32-bit, 16-bit, 64-bit, two bytes.
             {0x000D, 0x0002, {13, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}, 36, 0, 26},
             // 63 bytes each way; feature 9: 2054 bytes.
             {0xFF00, 0x0001, {3, 7, 8, 9, 12}, 64, 64, 2055},
             {0x0001, 0x0002, {5}, 6, 0, 0},  // 5+3 buttons, 16-bit X and Y
         }},
    };
    // Each file is checked for its size, its use of report IDs and every top-level collection in
    // order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes d = LoadHexFixture(c.file);
        // The byte count confirms the whole hex file was read.
        EXPECT_EQ(d.size(), c.bytes);
        const ParsedDescriptor p = Parse(d);
        EXPECT_TRUE(p.usesReportIds);
        // ASSERT stops the case before indexing past a short collection list.
        ASSERT_EQ(p.collections.size(), c.collections.size());
        for (size_t i = 0; i < c.collections.size(); ++i) {
            // Traces each collection by its one-based position.
            SCOPED_TRACE(i + 1);
            const ExpectedCollection& e = c.collections[i];
            const HidCollectionInfo& got = p.collections[i];
            EXPECT_EQ(got.usagePage, e.usagePage);
            EXPECT_EQ(got.usage, e.usage);
            EXPECT_EQ(got.reportIds, e.reportIds);
            EXPECT_EQ(got.ReportBytes(ReportType::Input), e.input);
            EXPECT_EQ(got.ReportBytes(ReportType::Output), e.output);
            EXPECT_EQ(got.ReportBytes(ReportType::Feature), e.feature);
        }
    }
}

TEST(ReportDescriptor, RealPenDecodesAroundItsSerialNumber) {
    const ParsedDescriptor p = Parse(LoadHexFixture("framework12-touchscreen-usi.hex"));
    ASSERT_EQ(p.collections.size(), 4u);
    // The pen is the second top-level collection.
    const HidCollectionInfo& pen = p.collections[1];
    // Report 13: tip and in-range bits, X, Y, pressure, ..., the 64-bit serial
    // number at bytes 22..29, a 32-bit value, the scan time at bytes 34..35.
    uint8_t report[36] = {13, 0x11, 0x10, 0x27, 0x20, 0x03};  // tip + in range, X 10000, Y 800
    // Byte 1 (0x11) sets tip and in range. X is 0x2710 = 10000 at bytes 2..3 and Y is 0x0320 = 800
    // at bytes 4..5, little-endian. The loop fills bytes 22..29 with the serial number.
    for (int i = 0; i < 8; ++i)
        report[22 + i] = uint8_t(0xA0 + i);
    report[34] = 0x34;
    report[35] = 0x12;
    uint32_t raw = 0;
    // The 64-bit serial number is too wide to decode. The scan time read from bytes 34..35 as
    // 0x1234 shows the offsets past the serial are right.
    EXPECT_EQ(GetUsageValue(pen, ReportType::Input, 0x0D, 0x5B, report, 36, raw),
              kHidStatusBufferTooSmall);
    EXPECT_EQ(GetUsageValue(pen, ReportType::Input, 0x0D, 0x56, report, 36, raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 0x1234u);
    EXPECT_EQ(GetUsageValue(pen, ReportType::Input, 0x01, 0x30, report, 36, raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 10000u);
    EXPECT_EQ(GetUsageValue(pen, ReportType::Input, 0x01, 0x31, report, 36, raw),
              kHidStatusSuccess);
    EXPECT_EQ(raw, 800u);
    std::vector<uint16_t> usages;
    EXPECT_EQ(GetUsages(pen, ReportType::Input, 0x0D, report, 36, usages), kHidStatusSuccess);
    EXPECT_EQ(usages, (std::vector<uint16_t>{0x42, 0x32}))
        << "bit 0 tip switch, bit 4 in range; line style 0 lies outside 1..6, no usage";
}

}  // namespace
