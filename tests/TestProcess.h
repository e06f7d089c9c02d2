#pragma once
// QProcess for tests. Its child keeps none of the test's descriptors past
// exec (a build lock held by the test runner would otherwise live on in a
// child that outlives the test) and is killed when the test process ends,
// also when ctest kills the test at its time-out.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>

namespace brom_test {

class CTestProcess : public QProcess {
  public:
    CTestProcess() {
        setChildProcessModifier([] {
            ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
    }
};

}  // namespace brom_test
