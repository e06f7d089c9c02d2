// Descriptor files as hex text: what is read as bytes, what is refused and
// where, and what counts as text at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hid/DescriptorFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each case must parse and give exactly its bytes. Bare pairs, "0x" and "0X" prefixes, commas,
// tabs, "#" and "//" comments running to the line end, CRLF endings and mixed case all count. A
// text holding only comments succeeds with no bytes.
TEST(DescriptorFile, HexTextGivesItsBytes) {
    struct Case {
        const char* what;
        std::string text;
        Bytes bytes;
    };
    const Case cases[] = {
        {"blanks", "05 01 09 06 a1 01", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01}},
        {"C array", "0x05, 0x01,\n\t0X09,0xA1,", {0x05, 0x01, 0x09, 0xA1}},
        {"comments",
         "# Keyboard\n05 01 # Usage Page\n09 06 // Usage\r\nc0",
         {0x05, 0x01, 0x09, 0x06, 0xC0}},
        {"upper and lower case", "Ff aB", {0xFF, 0xAB}},
        {"nothing but comments", "# none\n// none\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts holding 0x99, so a parser that appended to out instead of replacing it would fail
        // the comparison, the empty case included.
        Bytes out = {0x99};
        std::string error;
        EXPECT_TRUE(hid::ParseDescriptorText(c.text, out, error)) << error;
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(DescriptorFile, WordsThatAreNoHexByteAreRefusedWithTheirLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"05 1", "not a hex byte on line 1: 1"},
        {"05\n0x5\n", "not a hex byte on line 2: 0x5"},
        {"# R: 3\n05 01\n\n0g", "not a hex byte on line 4: 0g"},
        {"05 001", "not a hex byte on line 1: 001"},
        {"05 01 /* c */", "not a hex byte on line 1: /*"},
        {"R: 05 01", "not a hex byte on line 1: R:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes out;
        std::string error;
        EXPECT_FALSE(hid::ParseDescriptorText(c.text, out, error));
        EXPECT_EQ(error, c.error);
    }
}

// kMaxDescriptorBytes words of "00" parse, and the size check ties that constant to 4096. One more
// word tips it over, and the message quotes the limit.
TEST(DescriptorFile, HexTextHoldsAtMostOneDescriptor) {
    std::string text;
    for (size_t i = 0; i < hid::kMaxDescriptorBytes; ++i)
        text += "00 ";
    Bytes out;
    std::string error;
    EXPECT_TRUE(hid::ParseDescriptorText(text, out, error)) << error;
    EXPECT_EQ(out.size(), 4096u);
    text += "00";
    EXPECT_FALSE(hid::ParseDescriptorText(text, out, error));
    EXPECT_EQ(error, "descriptor longer than 4096 bytes");
}

// IsDescriptorText accepts the empty string and printable ASCII with tab, CR and LF. A raw binary
// descriptor, an embedded NUL, an ESC sequence and a non-ASCII UTF-8 letter each make the data not
// text. The explicit string lengths keep the NUL bytes inside the strings.
TEST(DescriptorFile, TextIsPrintableAsciiAndLineBreaksOnly) {
    struct Case {
        std::string data;
        bool text;
    };
    const Case cases[] = {
        {"05 01\r\n\t09 06 # x", true},
        {"", true},
        {std::string("\x05\x01\x09\x06\xA1\x01\xC0", 7), false},  // a binary descriptor
        {std::string("05 01\0", 6), false},
        {"05 \x1b[0m", false},
        {"caf\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(hid::IsDescriptorText(c.data), c.text);
    }
}

}  // namespace
