// The child-program runner the process tests use: output of any size arrives
// whole while the test does something else, the end and its cause are seen
// (also when a child of the program keeps the pipes open), the environment
// given is the one the program gets, and the program keeps none of the
// test's descriptors.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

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
    // The child sleeps on with the pipes; a runner that waits for their end
    // would wait for it too.
    Shell(p, "sleep 60 & echo $!");
    const bool ended = p.waitForFinished(10000);
    const pid_t child = p.readAllStandardOutput().trimmed().toInt();
    if (child > 0) ::kill(child, SIGKILL);
    EXPECT_TRUE(ended);
    EXPECT_GT(child, 0);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(TestProcess, WaitingForOutputWaitsForStandardOutput) {
    CTestProcess late;
    Shell(late, "sleep 0.3; echo late; exec sleep 60");
    ASSERT_TRUE(late.waitForReadyRead(10000));
    EXPECT_EQ(late.readAllStandardOutput(), "late\n");
    // Error output alone is not what it waits for, and once the program has
    // ended with nothing left to read it says so at once.
    CTestProcess errors;
    Shell(errors, "echo error >&2; sleep 0.3");
    EXPECT_FALSE(errors.waitForReadyRead(10000));
    EXPECT_EQ(errors.state(), QProcess::NotRunning);
    EXPECT_EQ(errors.readAllStandardError(), "error\n");
}

TEST(TestProcess, AProgramStillRunningEndsWithItsObject) {
    qint64 pid = 0;
    {
        CTestProcess p;
        Shell(p, "exec sleep 60");
        pid = p.processId();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(p.exitCode(), -1);  // still running: no result yet
    }
    // Killed and reaped: the id names no process (not even a zombie).
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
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
    ::unsetenv("BROM_TEST_INHERITED");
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
