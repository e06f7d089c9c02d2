// brommelivantos-ctl describe, run as a program: descriptors of real devices
// from files (hex text and binary), the simulated products' descriptors
// behind a fixture hidraw tree and on the simulated bus, and descriptors or
// files it refuses, each with its reason.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Descriptors.h"
#include "tests/hid/CtlTool.h"
#include "tests/hid/DescriptorFixtures.h"
#include "tests/hid/HidrawFixture.h"

namespace {

using testfixture::RunTool;
using testfixture::ToolRun;

// A temporary folder, removed with everything in it.
class TempDir {
  public:
    // mkdtemp fills in the XXXXXX of the writable array in place and creates the folder, which
    // path_ then keeps.
    TempDir() {
        char tmpl[] = "/tmp/ctl-describe-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    // The error_code form keeps the destructor from throwing when removal fails.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Binary mode writes bytes such as 0xA1 and newlines unchanged; the full path returned is what
    // the tool receives as its argument.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string p = path_ + "/" + name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

std::string AsString(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The --json answers, written out by hand from the bytes of each descriptor.
const char* const kAppleKeyboardJson =
    "{\"ok\": true, \"usesReportIds\": true, \"collections\": ["
    "{\"usagePage\": 1, \"usage\": 6, \"reportIds\": [1], \"input\": 9, \"output\": 2, "
    "\"feature\": 0}, "
    "{\"usagePage\": 12, \"usage\": 1, \"reportIds\": [71], \"input\": 2, \"output\": 0, "
    "\"feature\": 0}, "
    "{\"usagePage\": 12, \"usage\": 1, \"reportIds\": [9, 17, 18, 19], \"input\": 2, "
    "\"output\": 0, \"feature\": 4}]}\n";

// Compared byte for byte with the tool's output, trailing newline included, so the key order and
// the spacing after each colon and comma are part of the format.
const char* const kTouchscreenJson =
    "{\"ok\": true, \"usesReportIds\": true, \"collections\": ["
    "{\"usagePage\": 13, \"usage\": 4, \"reportIds\": [2, 4, 6], \"input\": 64, \"output\": 0, "
    "\"feature\": 257}, "
    "{\"usagePage\": 13, \"usage\": 2, \"reportIds\": [13, 32, 33, 34, 35, 36, 37, 38, 39, 40, "
    "41, 42], \"input\": 36, \"output\": 0, \"feature\": 26}, "
    "{\"usagePage\": 65280, \"usage\": 1, \"reportIds\": [3, 7, 8, 9, 12], \"input\": 64, "
    "\"output\": 64, \"feature\": 2055}, "
    "{\"usagePage\": 1, \"usage\": 2, \"reportIds\": [5], \"input\": 6, \"output\": 0, "
    "\"feature\": 0}]}\n";

// Shared by the hidraw-node test and the simulated-bus test, so both ways of reaching the headset
// must describe it identically.
const char* const kHeadsetJson =
    "{\"ok\": true, \"usesReportIds\": true, \"collections\": ["
    "{\"usagePage\": 12, \"usage\": 1, \"reportIds\": [3, 4, 255], \"input\": 64, "
    "\"output\": 64, \"feature\": 0}]}\n";

// Each fixture is described twice, as its hex text file and as raw bytes, with the same answer
// expected, so the tool must tell the two formats apart by their content.
TEST(CtlDescribe, RealDescriptorFilesAsHexTextAndBinary) {
    TempDir dir;
    struct Case {
        const char* fixture;
        const char* json;
    };
    const Case cases[] = {
        {"apple-wireless-keyboard.hex", kAppleKeyboardJson},
        {"framework12-touchscreen-usi.hex", kTouchscreenJson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string hex = testfixture::DescriptorFixturePath(c.fixture);
        ToolRun r = RunTool({"--json", "describe", hex}, {});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.json);
        EXPECT_EQ(r.err, "");
        // The same bytes as a binary file, as sysfs or a dump tool gives them.
        const std::string bin =
            dir.Write("descriptor.bin", AsString(testfixture::LoadDescriptorFixture(c.fixture)));
        r = RunTool({"--json", "describe", bin}, {});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.json);
    }
}

// The plain form prints a summary line headed by the path, then a tab-separated table with usage
// page and usage as four lower-case hex digits and report IDs joined by commas.
TEST(CtlDescribe, PlainTextListsOneLinePerCollection) {
    const std::string path = testfixture::DescriptorFixturePath("mi-wireless-mouse.hex");
    const ToolRun r = RunTool({"describe", path}, {});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, path +
                         ": 136 bytes, 2 top-level collections, report IDs used\n"
                         "collection\tusage page\tusage\treport IDs\tinput\toutput\tfeature\n"
                         "1\t0x0001\t0x0002\t1,2\t4\t0\t0\n"
                         "2\t0x000c\t0x0001\t3\t2\t0\t0\n");
}

// The two variables point the tool at the fixture's sysfs and /dev folders; hidraw2 has a product
// id that no catalogue row lists, yet it is still described, so describe does not depend on the
// catalogue.
TEST(CtlDescribe, SimulatedProductsDescriptorsThroughHidrawNodes) {
    testfixture::HidrawFixture fx;
    const std::vector<std::string> env = {"BROMMELIVANTOS_HIDRAW_SYSFS=" + fx.Roots().sysfsRoot,
                                          "BROMMELIVANTOS_HIDRAW_DEV=" + fx.Roots().devRoot};
    fx.AddNode("hidraw0", 0x320F, 0x5084, 0, 0x0100, sim::BootKeyboardDescriptor());
    fx.AddNode("hidraw1", 0x320F, 0x5084, 1, 0x0100, sim::CommandInterfaceDescriptor());
    fx.AddNode("hidraw2", 0x320F, 0x5082, 0, 0x0100, sim::BootMouseDescriptor());
    fx.AddNode("hidraw3", 0x0C76, 0x1630, 3, 0x0100, sim::HeadsetDescriptor());
    struct Case {
        std::string path;
        std::string json;
    };
    const Case cases[] = {
        {fx.DevPath("hidraw0"),
         "{\"ok\": true, \"usesReportIds\": false, \"collections\": [{\"usagePage\": 1, "
         "\"usage\": 6, \"reportIds\": [0], \"input\": 9, \"output\": 2, \"feature\": 0}]}\n"},
        // A path as list prints it names the node's whole descriptor.
        {fx.DevPath("hidraw1") + "#vid_320f&pid_5084&mi_01&col04",
         "{\"ok\": true, \"usesReportIds\": true, \"collections\": ["
         "{\"usagePage\": 1, \"usage\": 6, \"reportIds\": [1], \"input\": 8, \"output\": 0, "
         "\"feature\": 0}, "
         "{\"usagePage\": 1, \"usage\": 128, \"reportIds\": [2], \"input\": 2, \"output\": 0, "
         "\"feature\": 0}, "
         "{\"usagePage\": 12, \"usage\": 1, \"reportIds\": [3], \"input\": 3, \"output\": 0, "
         "\"feature\": 0}, "
         "{\"usagePage\": 65308, \"usage\": 146, \"reportIds\": [4], \"input\": 64, "
         "\"output\": 64, \"feature\": 0}]}\n"},
        {fx.DevPath("hidraw2"),
         "{\"ok\": true, \"usesReportIds\": false, \"collections\": [{\"usagePage\": 1, "
         "\"usage\": 2, \"reportIds\": [0], \"input\": 7, \"output\": 0, \"feature\": 0}]}\n"},
        {fx.DevPath("hidraw3"), kHeadsetJson},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A descriptor without report IDs is expected to list report ID 0 for its one collection.
        const ToolRun r = RunTool({"--json", "describe", c.path}, env);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.json);
    }
}

// Takes the path from the last tab-separated field of the first list line and hands it back with
// the same --simulate flag; if the line held no tab, rfind gives npos and npos + 1 is 0, so the
// whole line is used.
TEST(CtlDescribe, SimulatedBusPathOfTheList) {
    const ToolRun list = RunTool({"--simulate=headset", "list"}, {});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << "the demo headset is listed";
    const std::string path = line.substr(line.rfind('\t') + 1);
    const ToolRun r = RunTool({"--simulate=headset", "--json", "describe", path}, {});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kHeadsetJson);
}

// Every case must fail with exit 1 and a reason; the error strings are spliced unescaped into the
// expected JSON, so none of them may contain a quote or a backslash.
TEST(CtlDescribe, RefusedDescriptorsAndFilesSayWhy) {
    TempDir dir;
    testfixture::HidrawFixture fx;
    const std::vector<std::string> env = {"BROMMELIVANTOS_HIDRAW_SYSFS=" + fx.Roots().sysfsRoot,
                                          "BROMMELIVANTOS_HIDRAW_DEV=" + fx.Roots().devRoot};
    // A device whose descriptor the parser refuses: the scan leaves it out,
    // describe says why.
    fx.AddNode("hidraw0", 0x1234, 0x5678, 0, 0x0100,
               {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x00, 0xC0});
    // A FIFO is not a regular file; opening it for reading would block with no writer, so the tool
    // has to refuse it by its type before reading.
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.Write("big.hex", "05 01\n");
    // At 1048576 bytes the file is over the 65536-byte file limit, which must be reported before
    // any content is parsed; the 5000-byte binary below is under that limit but over the 4096-byte
    // descriptor limit, so the two limits give different messages.
    std::filesystem::resize_file(big, 1 << 20);  // sparse: nothing to read in it
    struct Case {
        std::string what, path, error;
    };
    const Case cases[] = {
        {"collection never closed", dir.Write("open.hex", "05 01 09 06 a1 01\n"),
         "collection not closed at byte 6"},
        {"not hex", dir.Write("words.hex", "# a comment\n05 01 zz 06\n"),
         "not a hex byte on line 2: zz"},
        {"empty", dir.Write("empty.hex", "# nothing but a comment\n"),
         "empty descriptor at byte 0"},
        {"binary past the limit", dir.Write("long.bin", std::string(5000, '\xA1')),
         "descriptor longer than 4096 bytes"},
        {"file past the limit", big, "file larger than 65536 bytes"},
        {"folder", dir.Path(), "is a folder, not a descriptor file"},
        {"fifo", fifo,
         "not a regular file (give a hidraw node as /dev/hidrawN, or a descriptor file)"},
        {"missing", dir.Path() + "/none.hex", "No such file or directory"},
        {"refused by the parser", fx.DevPath("hidraw0"), "report ID out of range at byte 6"},
        {"no such node", fx.DevPath("hidraw7"),
         "no hidraw node hidraw7 with a readable report descriptor"},
    };
    // The JSON form reports the error on standard output; the plain form prints nothing there and
    // writes the tool name, path and reason to standard error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRun r = RunTool({"--json", "describe", c.path}, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "{\"ok\": false, \"error\": \"" + c.error + "\"}\n");
        r = RunTool({"describe", c.path}, env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "brommelivantos-ctl: " + c.path + ": " + c.error + "\n");
    }
}

// A wrong argument count exits with 2, apart from the 1 of a refused input; both zero and two
// paths are refused.
TEST(CtlDescribe, NeedsExactlyOneArgument) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"describe"}, std::vector<std::string>{"describe", "a", "b"}}) {
        const ToolRun r = RunTool(args, {});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("describe takes one PATH or FILE"), std::string::npos) << r.err;
    }
}

}  // namespace
