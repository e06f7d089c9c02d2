// The runner the tool's tests use keeps standard output and standard error
// apart, and reads both while the program runs: a program that writes far
// more than a pipe holds to one and then to the other ends, and each text
// arrives whole. A reader that drains one pipe before the other hangs here
// (the test's time-out then fails it).
#include <gtest/gtest.h>

#include <string>

#include "tests/hid/CtlTool.h"

namespace {

constexpr size_t kMuch = 200 * 1024;  // three pipe buffers and more

testfixture::ToolRun Shell(const std::string& script) {
    return testfixture::RunProgram({"/bin/sh", "-c", script}, {});
}

TEST(ToolRunner, BothStreamsArriveWholeWhateverTheProgramWritesFirst) {
    const struct {
        const char* what;
        const char* script;
    } kCases[] = {
        {"error output first",
         "head -c 204800 /dev/zero | tr '\\0' e >&2; head -c 204800 /dev/zero | tr '\\0' o"},
        {"standard output first",
         "head -c 204800 /dev/zero | tr '\\0' o; head -c 204800 /dev/zero | tr '\\0' e >&2"},
        {"both at once",
         "(head -c 204800 /dev/zero | tr '\\0' e >&2) & head -c 204800 /dev/zero | tr '\\0' o;"
         " wait"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const testfixture::ToolRun r = Shell(c.script);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, std::string(kMuch, 'o'));
        EXPECT_EQ(r.err, std::string(kMuch, 'e'));
    }
}

TEST(ToolRunner, ExitStatusAndShortTextsAreKept) {
    const testfixture::ToolRun r = Shell("printf out; printf err >&2; exit 3");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "out");
    EXPECT_EQ(r.err, "err");
    const testfixture::ToolRun silent = Shell("exit 0");
    EXPECT_EQ(silent.exitCode, 0);
    EXPECT_EQ(silent.out, "");
    EXPECT_EQ(silent.err, "");
    // A program that cannot be started is the child's 127.
    EXPECT_EQ(testfixture::RunProgram({"/nonexistent/program"}, {}).exitCode, 127);
}

}  // namespace
