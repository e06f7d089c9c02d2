// The child-program runner the process tests use: output of any size arrives
// whole while the test does something else, the end and its cause are seen
// (also when a child of the program keeps the pipes open), the environment
// given is the one the program gets, and the program keeps none of the
// test's descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <string>
#include <thread>

#include "tests/TestProcess.h"

namespace {

using brom_test::CTestProcess;

void Shell(CTestProcess& p, const QString& script) {
    p.start("sh", {"-c", script});
    ASSERT_TRUE(p.waitForStarted());
}

TEST(TestProcess, OutputLargerThanAPipeArrivesWholeWhileTheTestIsBusy) {
    CTestProcess p;
    Shell(p, "head -c 204800 /dev/zero | tr '\\0' o; head -c 204800 /dev/zero | tr '\\0' e >&2");
    // The test reads nothing until the program has ended: a runner that
    // reads only when asked would leave the program blocked on a full pipe.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray(204800, 'o'));
    EXPECT_EQ(p.readAllStandardError(), QByteArray(204800, 'e'));
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray());  // taken once
    EXPECT_EQ(p.state(), QProcess::NotRunning);
}

TEST(TestProcess, HowTheProgramEndedIsKept) {
    const struct {
        const char* script;
        QProcess::ExitStatus status;
        int code;
    } kCases[] = {
        {"exit 0", QProcess::NormalExit, 0},
        {"exit 3", QProcess::NormalExit, 3},
        {"kill -TERM $$", QProcess::CrashExit, SIGTERM},
        {"kill -KILL $$", QProcess::CrashExit, SIGKILL},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        CTestProcess p;
        Shell(p, c.script);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), c.status);
        EXPECT_EQ(p.exitCode(), c.code);
    }
}

TEST(TestProcess, TerminateAndKillEndARunningProgram) {
    for (const bool hard : {false, true}) {
        CTestProcess p;
        Shell(p, "exec sleep 60");
        EXPECT_EQ(p.state(), QProcess::Running);
        EXPECT_GT(p.processId(), 0);
        EXPECT_FALSE(p.waitForFinished(50));
        hard ? p.kill() : p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), hard ? SIGKILL : SIGTERM);
        p.kill();  // ended: nothing to signal, and the id may be another's
    }
}

TEST(TestProcess, AProgramThatCannotStartIsNeverRunning) {
    for (const char* program :
         {"/nonexistent/program", "no-such-program-in-path", "/etc/hostname"}) {
        SCOPED_TRACE(program);
        CTestProcess p;
        p.start(program, {});
        EXPECT_FALSE(p.waitForStarted());
        EXPECT_FALSE(p.waitForFinished(10));
        EXPECT_EQ(p.state(), QProcess::NotRunning);
    }
}

TEST(TestProcess, TheEndIsSeenWhenAChildOfTheProgramKeepsThePipes) {
    CTestProcess p;
    Shell(p, "sleep 3 & echo started");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(p.readAllStandardOutput(), "started\n");
}

TEST(TestProcess, TheProgramGetsTheGivenEnvironmentOrTheTests) {
    ::setenv("BROM_TEST_INHERITED", "parent", 1);
    CTestProcess inherited;
    Shell(inherited, "printf %s \"$BROM_TEST_INHERITED\"");
    ASSERT_TRUE(inherited.waitForFinished(10000));
    EXPECT_EQ(inherited.readAllStandardOutput(), "parent");

    QProcessEnvironment env;
    env.insert("BROM_TEST_GIVEN", "given");
    env.insert("PATH", "/usr/bin:/bin");
    CTestProcess given;
    given.setProcessEnvironment(env);
    Shell(given, "printf %s \"$BROM_TEST_GIVEN,$BROM_TEST_INHERITED\"");
    ASSERT_TRUE(given.waitForFinished(10000));
    EXPECT_EQ(given.readAllStandardOutput(), "given,");
}

TEST(TestProcess, TheProgramKeepsNoneOfTheTestsDescriptors) {
    // A descriptor without close-on-exec, as a build lock held by the test
    // runner would be.
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, 200), 200);
    CTestProcess p;
    Shell(p, "test -e /proc/self/fd/200 && echo kept || echo closed");
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.readAllStandardOutput(), "closed\n");
    ::close(200);
    ::close(fd);
}

}  // namespace
