// The device commands of brommelivantos-ctl, run as a program against the
// simulated products.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include "tests/RunCommand.h"

namespace {

struct CtlRun {
    int exitCode = -1;
    std::string out;
};

// Runs the tool with the arguments; stderr goes to stdout when asked.
CtlRun Ctl(const std::string& args, bool mergeErr = false) {
    // The tool's path comes from BROM_CTL; without it the run reports exit code -1 and no output.
    const char* tool = std::getenv("BROM_CTL");
    CtlRun r;
    if (!tool) return r;
    // The tool path is single-quoted, but args go to the shell as given, so they split on spaces;
    // stderr is discarded unless it is merged into the output.
    const std::string cmd =
        std::string("'") + tool + "' " + args + (mergeErr ? " 2>&1" : " 2>/dev/null");
    r.out = RunCommand(cmd, r.exitCode);
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline yields no empty last line.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

}  // namespace

TEST(CtlDevices, InfoTraceShowsTwoReportsThroughTheReceiverAndOneOnTheCable) {
    // Fail here if the tool path is unset, rather than through the empty output below.
    ASSERT_NE(std::getenv("BROM_CTL"), nullptr);
    const CtlRun rx = Ctl("--simulate=mouse-receiver --trace info mouse");
    ASSERT_EQ(rx.exitCode, 0) << rx.out;
    const auto l = Lines(rx.out);
    // Four trace lines, two reports and their answers, then seven info fields.
    ASSERT_GE(l.size(), 4u + 7u);
    // ReadInfo: 24 bytes at offset 0, then 10 at offset 24 (checksums 0x1b, 0x25).
    const std::string zeros = [] {
        std::string z;
        for (int i = 8; i < 64; ++i)
            z += " 00";
        return z;
    }();
    // Byte 4 is the length 0x18 (24) and bytes 5-6 are the offset; the second request asks for
    // 0x0a (10) at offset 0x18.
    EXPECT_EQ(l[0], "> 04 1b 00 03 18 00 00 00" + zeros);
    EXPECT_EQ(l[1].substr(0, 14), "< 04 a8 03 03 ");
    EXPECT_EQ(l[2], "> 04 25 00 03 0a 18 00 00" + zeros);
    EXPECT_EQ(l[3].substr(0, 17), "< 04 25 00 03 0a ");
    // A 2-character prefix plus 64 bytes of two hex digits and a space, minus the trailing space:
    // 193.
    EXPECT_EQ(l[1].size(), 2u + 64 * 3 - 1);
    const std::vector<std::string> fields(l.begin() + 4, l.end());
    EXPECT_EQ(fields[0], "keys: 12");
    EXPECT_EQ(fields[1], "macro_memory_bytes: 2048");
    EXPECT_EQ(fields[2], "dpi_code: 13093");
    EXPECT_EQ(fields[3], "dpi_step: 100");
    EXPECT_EQ(fields[4], "dpi_max_steps: 153");
    EXPECT_EQ(fields[5], "dpi_min: 200");
    EXPECT_EQ(fields[6].substr(0, 20), "raw: ef 50 05 01 00 ");
    // The prefix "raw: " plus the 34 info bytes: 5 + 101 = 106 characters.
    EXPECT_EQ(fields[6].size(), 5u + 34 * 3 - 1);

    const CtlRun cable = Ctl("--simulate=mouse --trace info mouse");
    ASSERT_EQ(cable.exitCode, 0);
    const auto c = Lines(cable.out);
    ASSERT_GE(c.size(), 3u);
    // On the cable all 0x22 (34) bytes are asked for in one report.
    EXPECT_EQ(c[0], "> 04 25 00 03 22 00 00 00" + zeros);
    EXPECT_EQ(c[1].substr(0, 2), "< ");
    EXPECT_EQ(c[2], "keys: 12");
}

TEST(CtlDevices, StatusReadMemoryAndLink) {
    const CtlRun pad = Ctl("--simulate=mousepad status mousepad");
    EXPECT_EQ(pad.exitCode, 0);
    // The phone's number and the name the window shows for it.
    EXPECT_EQ(pad.out, "battery: 100\ncharge_state: powered\nwireless: no\nphone: 2 (Samsung)\n");
    EXPECT_EQ(Ctl("--simulate=mousepad --json status mousepad").out,
              "{\"battery\": 100, \"charge_state\": \"powered\", \"wireless\": \"no\", "
              "\"phone\": 2, \"phone_name\": \"Samsung\"}\n");
    // Both paths present: the cable is used.
    const CtlRun mouse = Ctl("--simulate=mouse-receiver,mouse status mouse");
    EXPECT_EQ(mouse.out, "battery: 76\ncharge_state: battery\nwireless: no\nphone: none\n");
    const CtlRun rx = Ctl("--simulate=keyboard-receiver status keyboard");
    EXPECT_EQ(rx.out, "battery: 100\ncharge_state: powered\nwireless: yes\nphone: none\n");

    const CtlRun mem = Ctl("--simulate=keyboard read-memory keyboard 0x0 18");
    EXPECT_EQ(mem.exitCode, 0);
    // 18 bytes print 16 to a line, then the remaining 2.
    EXPECT_EQ(mem.out, "00 03 04 02 00 01 00 80 ff 19 1a 1b 1c 1d 1e 1f\n00 21\n");

    EXPECT_EQ(Ctl("--simulate=mouse --trace link mouse").out, "up\n");  // nothing sent
    const CtlRun link = Ctl("--simulate=mouse-receiver --trace link mouse");
    EXPECT_EQ(Lines(link.out).size(), 3u);  // the link check and its answer
    EXPECT_EQ(Lines(link.out).back(), "up");
}

TEST(CtlDevices, FailuresGoToStderrWithNonZeroExit) {
    // Reading 10 bytes at 1020 is refused, and the result code is printed to stderr.
    const CtlRun refused = Ctl("--simulate=mouse read-memory mouse 1020 10", true);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.out.find("result -102"), std::string::npos) << refused.out;
    const CtlRun absent = Ctl("--simulate=keyboard info mousepad", true);
    EXPECT_NE(absent.exitCode, 0);
    EXPECT_NE(absent.out.find("no mousepad is connected"), std::string::npos) << absent.out;
    // An unknown kind, an offset the command rejects, a non-numeric offset and a missing device
    // name each fail.
    EXPECT_NE(Ctl("--simulate=mouse info trackball").exitCode, 0);
    EXPECT_NE(Ctl("--simulate=mouse read-memory mouse 65535 2").exitCode, 0);
    EXPECT_NE(Ctl("--simulate=mouse read-memory mouse ten 2").exitCode, 0);
    EXPECT_NE(Ctl("--simulate=mouse info").exitCode, 0);
}

TEST(CtlDevices, EmptyRequestsAreRefusedWithAReason) {
    const struct {
        const char* args;
        const char* said;
    } cases[] = {
        {"--simulate=mouse --trace read-memory mouse 0 0",
         "brommelivantos-ctl: LENGTH must be at least 1\n"},
        {"--simulate=mouse --trace read-memory mouse 0x10 0x0",
         "brommelivantos-ctl: LENGTH must be at least 1\n"},
        // An empty list would quietly mean the real devices.
        {"--simulate= list",
         "brommelivantos-ctl: --simulate= needs a list of demo devices (see --help), or use "
         "--simulate for all of them\n"},
        {"--simulate= --trace status mousepad",
         "brommelivantos-ctl: --simulate= needs a list of demo devices (see --help), or use "
         "--simulate for all of them\n"},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl(c.args, true);
        // Each refusal exits with 2 and prints only its reason.
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.out, c.said) << c.args;  // and no report traced
    }
    // One byte is the smallest accepted length.
    const CtlRun one = Ctl("--simulate=keyboard read-memory keyboard 0x0 1");
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "00\n");
}
