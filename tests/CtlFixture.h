#pragma once
// What the tests of the command-line tool share: a private data folder for
// each test, removed afterwards, and runs of the built tool (BROM_CTL) on it
// with standard error joined to the output.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/RunCommand.h"

using CtlRun = ShellResult;

template <class Base = ::testing::Test>
class CtlFixture : public Base {
  protected:
    void SetUp() override {
        std::string pattern = "/tmp/brom-ctl-XXXXXX";
        home_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        ASSERT_FALSE(home_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    // The tool with `args`, its data folder the test's own.
    CtlRun Ctl(const std::string& args) const {
        const char* tool = std::getenv("BROM_CTL");
        if (!tool) return {};
        return RunShell("XDG_DATA_HOME='" + home_ + "' '" + tool + "' " + args);
    }
    std::string home_;
};
