#pragma once
// QProcess for tests: its child keeps none of the test's descriptors past
// exec and is killed when the test process ends, also when ctest kills the
// test at its time-out (testproc::PrepareTestChild).
#include <signal.h>

#include <QProcess>

#include "tests/ChildProcess.h"

namespace brom_test {

class CTestProcess : public QProcess {
  public:
    CTestProcess() {
        setChildProcessModifier([] { testproc::PrepareTestChild(SIGKILL); });
    }
};

}  // namespace brom_test
