// Where the update service is: the user's "update.config", member by member
// over the default copy, then the environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/profiles/TempDir.h"
#include "update/UpdateConfig.h"

namespace {

// Each test starts and ends with the three override variables unset, so neither the runner's
// environment nor another test can change what the files give.
class UpdateConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : kVariables)
            ::unsetenv(v);
    }
    void TearDown() override { SetUp(); }
    static constexpr const char* kVariables[] = {
        "BROMMELIVANTOS_UPDATE_URL", "BROMMELIVANTOS_UPDATE_CA", "BROMMELIVANTOS_UPDATE_KEY"};
    TempDir dir;
};

// Members the user file lacks or gives with a wrong type come from the default copy; the address
// is host then path with exactly one slash between them, and https is assumed when the host has no
// scheme.
TEST_F(UpdateConfigTest, AddressFromHostAndPath) {
    const std::string fallback = dir.Write(
        "default.config",
        R"({"ServiceHost": "updates.example.org", "ServicePath": "/api/updates", "CAFile": "/ca.pem", "PublicKey": "KEY"})");
    const struct {
        const char* user;
        const char* url;
    } cases[] = {
        {"{}", "https://updates.example.org/api/updates"},
        {R"({"ServiceHost": "http://127.0.0.1:8080/", "ServicePath": "v1"})",
         "http://127.0.0.1:8080/v1"},
        {R"({"ServiceHost": "mirror.example.net//"})", "https://mirror.example.net/api/updates"},
        // A member of the wrong type falls back to the default copy's.
        {R"({"ServiceHost": 3, "ServicePath": ["x"]})", "https://updates.example.org/api/updates"},
        // No host, no service: a lone slash or a bare scheme names none.
        {R"({"ServiceHost": ""})", ""},
        {R"({"ServiceHost": "/"})", ""},
        {R"({"ServiceHost": "https://"})", ""},
        {R"({"ServiceHost": "https:///"})", ""},
        {"not json", "https://updates.example.org/api/updates"},
    };
    for (const auto& c : cases) {
        const std::string user = dir.Write("update.config", c.user);
        const update::UpdateConfig config = update::ReadUpdateConfig(user, fallback);
        EXPECT_EQ(config.serviceUrl, c.url) << c.user;
        // No user file sets CAFile or PublicKey, so both always come from the default copy here.
        EXPECT_EQ(config.caFile, "/ca.pem") << c.user;
        EXPECT_EQ(config.publicKey, "KEY") << c.user;
    }
}

// Each variable wins over a member the user file sets, and a default copy that does not exist is
// not an error.
TEST_F(UpdateConfigTest, EnvironmentOverridesBothFiles) {
    const std::string user = dir.Write(
        "update.config", R"({"ServiceHost": "a.example", "CAFile": "/a.pem", "PublicKey": "A"})");
    ::setenv("BROMMELIVANTOS_UPDATE_URL", "https://127.0.0.1:9/check", 1);
    ::setenv("BROMMELIVANTOS_UPDATE_CA", "/tmp/ca.pem", 1);
    ::setenv("BROMMELIVANTOS_UPDATE_KEY", "B", 1);
    const update::UpdateConfig config = update::ReadUpdateConfig(user, dir.File("missing"));
    EXPECT_EQ(config.serviceUrl, "https://127.0.0.1:9/check");
    EXPECT_EQ(config.caFile, "/tmp/ca.pem");
    EXPECT_EQ(config.publicKey, "B");
}

}  // namespace
