// The HTTP client against real servers on 127.0.0.1: the form request and
// its bounded answer, certificate checks, and downloads that break off in
// every way a hostile network can make them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/update/UpdateServer.h"
#include "update/HttpClient.h"

namespace {

using namespace updatetest;
using update::CHttpClient;
using Clock = std::chrono::steady_clock;

// Generous for a loaded machine; every case here ends in far less.
constexpr auto kBound = std::chrono::seconds(20);

class HttpClientTest : public ::testing::Test {
  protected:
    // Proxy variables are cleared so the client connects straight to the local servers.
    static void SetUpTestSuite() {
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        unsetenv("http_proxy");
        unsetenv("https_proxy");
        unsetenv("HTTP_PROXY");
        unsetenv("HTTPS_PROXY");
        dir = new TempFolder();
        crypto = new Crypto(dir->Path());
        crypto->MakeCertificate("local", "IP:127.0.0.1");
        crypto->MakeCertificate("other", "DNS:other.invalid");
        http = new Server(dir->Path(), "http");
        https = new Server(dir->Path(), "https", dir->Path() + "local");
        wrongName = new Server(dir->Path(), "wrong", dir->Path() + "other");
    }
    // Reverse order of creation: servers are stopped before the folder holding their routes, logs
    // and certificates is removed.
    static void TearDownTestSuite() {
        delete wrongName;
        delete https;
        delete http;
        delete crypto;
        delete dir;
    }
    static std::string Ca(const char* base) { return dir->Path() + base + ".crt"; }

    static TempFolder* dir;
    static Crypto* crypto;
    static Server* http;
    static Server* https;
    static Server* wrongName;
};
TempFolder* HttpClientTest::dir = nullptr;
Crypto* HttpClientTest::crypto = nullptr;
Server* HttpClientTest::http = nullptr;
Server* HttpClientTest::https = nullptr;
Server* HttpClientTest::wrongName = nullptr;

// Views the string's bytes without copying, embedded NULs included.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// POST and GET are accepted in any case ("get" reaches the URL check); other methods give error 87
// and an empty URL error 3, both with -1, and the server's request count stays the same.
TEST_F(HttpClientTest, UnsupportedMethodAndEmptyUrlFailBeforeAnyNetworkActivity) {
    struct Case {
        const char* method;
        std::string url;
        int error;
    };
    const std::vector<Case> cases = {
        {"put", http->Url("/api/updates"), 87},
        {"DELETE", http->Url("/api/updates"), 87},
        {"", http->Url("/api/updates"), 87},
        {"POST", "", 3},
        {"get", "", 3},
    };
    const size_t before = http->Requests().size();
    for (const Case& c : cases) {
        CHttpClient client;
        std::vector<char> buffer(64, 'x');
        EXPECT_EQ(client.HttpRequest(c.method, c.url, Bytes("a=1"), buffer), -1) << c.method;
        EXPECT_EQ(client.LastError(), c.error) << c.method;
    }
    EXPECT_EQ(http->Requests().size(), before);
}

// A refused connection returns 0, not -1, writes NO_LINK_SERVER into the buffer and leaves a
// nonzero LastError; HTTPS fails the same way.
TEST_F(HttpClientTest, UnreachableHostGivesNoLinkServerAndZero) {
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/updates",
        "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/updates",
    };
    for (const std::string& url : urls) {
        CHttpClient client;
        std::vector<char> buffer(64, '\0');
        EXPECT_EQ(client.HttpRequest("POST", url, Bytes("a=1"), buffer), 0) << url;
        EXPECT_STREQ(buffer.data(), "NO_LINK_SERVER") << url;
        EXPECT_NE(client.LastError(), 0) << url;
    }
}

// The body has a trailing NUL, so Content-Length is 22 and the logged body matches byte for byte;
// the return value 13 is the answer's length.
TEST_F(HttpClientTest, FormRequestSendsItsHeadersAndEveryBodyByte) {
    Json::Value routes;
    routes["/api/updates"]["body"] = "{\"name\":\"KB\"}";
    http->SetRoutes(routes);
    const std::string body("app_key=K&version=107\0", 22);
    CHttpClient client;
    std::vector<char> buffer(1024, '\0');
    ASSERT_EQ(client.HttpRequest("post", http->Url("/api/updates"), Bytes(body), buffer), 13);
    EXPECT_STREQ(buffer.data(), "{\"name\":\"KB\"}");
    const Json::Value r = http->Requests().back();
    EXPECT_EQ(r["method"].asString(), "POST");
    EXPECT_EQ(Header(r, "Content-Length"), "22");
    EXPECT_EQ(Header(r, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Header(r, "Accept"), "application/prs.Korva.v1+json");
    EXPECT_EQ(Header(r, "User-Agent"), "WinHTTP Client/1.0");
    EXPECT_EQ(Body(r), body);
}

// At most size minus one bytes are stored: 102400 gives 102399 and a terminator in the last slot,
// with the cut reported by ResponseTruncated.
TEST_F(HttpClientTest, AnOverLongAnswerFillsTheBufferToItsLastByteAndIsMarked) {
    Json::Value routes;
    routes["/big"]["body"] = std::string(500000, 'a');
    routes["/fits"]["body"] = std::string(99, 'b');
    http->SetRoutes(routes);
    CHttpClient client;
    std::vector<char> buffer(102400, 'x');
    EXPECT_EQ(client.HttpRequest("POST", http->Url("/big"), {}, buffer), 102399);
    EXPECT_TRUE(client.ResponseTruncated());
    EXPECT_EQ(buffer[102398], 'a');
    EXPECT_EQ(buffer[102399], '\0');
    // A buffer of 100 holds 99 bytes and its terminator exactly.
    std::vector<char> small(100, 'x');
    // The same client is reused, so the truncation flag is reset on each request.
    EXPECT_EQ(client.HttpRequest("GET", http->Url("/fits"), {}, small), 99);
    EXPECT_FALSE(client.ResponseTruncated());
    EXPECT_EQ(small[99], '\0');
}

// Trust comes only from the given CA file: without it the self-signed certificate is refused, and
// the right CA with the wrong name is refused too; each failure reads NO_LINK_SERVER.
TEST_F(HttpClientTest, HttpsIsTrustedOnlyThroughItsCaAndOnlyForItsOwnName) {
    Json::Value routes;
    routes["/api/updates"]["body"] = "secure";
    https->SetRoutes(routes);
    wrongName->SetRoutes(routes);
    struct Case {
        std::string url;
        std::string ca;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {https->Url("/api/updates"), Ca("local"), "secure"},
        {https->Url("/api/updates"), "", "NO_LINK_SERVER"},               // unknown authority
        {wrongName->Url("/api/updates"), Ca("other"), "NO_LINK_SERVER"},  // another name
    };
    for (const Case& c : cases) {
        CHttpClient client;
        client.Settings().caFile = c.ca;
        std::vector<char> buffer(64, '\0');
        (void)client.HttpRequest("POST", c.url, Bytes("x"), buffer);
        EXPECT_STREQ(buffer.data(), c.expected) << c.url << " " << c.ca;
    }
    // A download from a server with another name's certificate never starts.
    CHttpClient client;
    client.Settings().caFile = Ca("other");
    const std::string target = dir->Path() + "other.bin";
    // httpStatus 0 means no HTTP answer was read; the target is never created.
    const update::DownloadResult r =
        client.DownloadFile(wrongName->Url("/api/updates"), target, {});
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_FALSE(fs::exists(target));
}

// The server accepts and then sends nothing; with 1 s timeouts the call returns 0 with an empty
// buffer, well inside kBound.
TEST_F(HttpClientTest, AStalledAnswerEndsAtTheReceiveTimeOut) {
    Json::Value routes;
    routes["/stall"]["stall"] = true;
    http->SetRoutes(routes);
    CHttpClient client;
    client.Settings().receiveTimeoutMs = 1000;
    client.Settings().sendTimeoutMs = 1000;
    std::vector<char> buffer(64, '\0');
    const auto start = Clock::now();
    EXPECT_EQ(client.HttpRequest("POST", http->Url("/stall"), Bytes("x"), buffer), 0);
    EXPECT_LT(Clock::now() - start, kBound);
    EXPECT_STREQ(buffer.data(), "");  // sent, but nothing came back
}

// Records each progress call as (total, received), in order.
struct Progress {
    std::vector<std::pair<double, double>> calls;
    update::DownloadProgress Callback() {
        return [this](double total, double received) { calls.emplace_back(total, received); };
    }
};

TEST_F(HttpClientTest, ACompleteDownloadIsStoredWithProgressAndNotExecutable) {
    const std::string content(5000, 'p');
    WriteAll(dir->Path() + "pkg.bin", content);
    Json::Value routes;
    routes["/pkg.bin"]["file"] = dir->Path() + "pkg.bin";
    https->SetRoutes(routes);
    const std::string target = dir->Path() + "got.bin";
    // A stale executable at the target must not lend its mode to the download.
    WriteAll(target, "old");
    chmod(target.c_str(), 0755);
    CHttpClient client;
    client.Settings().caFile = Ca("local");
    Progress p;
    const update::DownloadResult r =
        client.DownloadFile(https->Url("/pkg.bin"), target, p.Callback());
    ASSERT_TRUE(r.complete) << r.reason;
    EXPECT_EQ(ReadAll(target), content);
    ASSERT_FALSE(p.calls.empty());
    // The last call reports total and received both at the full 5000 bytes.
    EXPECT_EQ(p.calls.back(), std::make_pair(5000.0, 5000.0));
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each failure ends with a progress call whose total is 0 and no file: received is 3000 for a body
// cut after 3000 of 8000 bytes, and 0 for a missing length, an empty body, a 404, a 500 or a size
// over the cap.
TEST_F(HttpClientTest, EveryBrokenDownloadEndsWithZeroTotalAndLeavesNoFile) {
    const std::string content(8000, 'q');
    WriteAll(dir->Path() + "pkg.bin", content);
    const std::string file = dir->Path() + "pkg.bin";
    Json::Value routes;
    routes["/truncated"]["file"] = file;
    routes["/truncated"]["send"] = 3000;
    routes["/nolength"]["file"] = file;
    routes["/nolength"]["length"] = "omit";
    routes["/zero"]["body"] = "";
    routes["/error"]["status"] = 500;
    routes["/error"]["file"] = file;
    routes["/toolong"]["file"] = file;
    http->SetRoutes(routes);
    struct Case {
        const char* path;
        double lastReceived;  // the (0, received) call
    };
    const std::vector<Case> cases = {
        {"/truncated", 3000}, {"/nolength", 0},
        {"/zero", 0},         {"/missing", 0},  // the server's 404 page
        {"/error", 0},        {"/toolong", 0},
    };
    for (const Case& c : cases) {
        CHttpClient client;
        // Only /toolong gets a cap of 7999, one byte below its 8000; the others get 1 MiB.
        client.Settings().maxDownloadBytes = std::string(c.path) == "/toolong" ? 7999 : 1 << 20;
        const std::string target = dir->Path() + "broken.bin";
        Progress p;
        const auto start = Clock::now();
        const update::DownloadResult r =
            client.DownloadFile(http->Url(c.path), target, p.Callback());
        EXPECT_LT(Clock::now() - start, kBound) << c.path;
        EXPECT_FALSE(r.complete) << c.path;
        EXPECT_FALSE(fs::exists(target)) << c.path;
        ASSERT_FALSE(p.calls.empty()) << c.path;
        EXPECT_EQ(p.calls.back(), std::make_pair(0.0, c.lastReceived)) << c.path;
    }
}

// Opening the target fails, and progress still ends with total 0.
TEST_F(HttpClientTest, ADownloadIntoAFolderThatDoesNotExistFails) {
    WriteAll(dir->Path() + "pkg.bin", "abc");
    Json::Value routes;
    routes["/pkg.bin"]["file"] = dir->Path() + "pkg.bin";
    http->SetRoutes(routes);
    CHttpClient client;
    Progress p;
    const update::DownloadResult r =
        client.DownloadFile(http->Url("/pkg.bin"), dir->Path() + "no/such/folder/x", p.Callback());
    EXPECT_FALSE(r.complete);
    ASSERT_FALSE(p.calls.empty());
    EXPECT_EQ(p.calls.back().first, 0.0);
}

// The server sends 2048 bytes and then stalls; a second thread sets the stop event once the
// callback has seen 2048 received, and the download must end with reason "stopped".
TEST_F(HttpClientTest, TheStopEventEndsAStalledDownloadAtOnce) {
    WriteAll(dir->Path() + "pkg.bin", std::string(10000, 'r'));
    Json::Value routes;
    routes["/stalls"]["file"] = dir->Path() + "pkg.bin";
    routes["/stalls"]["stall_after"] = 2048;
    http->SetRoutes(routes);
    platform::StopEvent stop;
    CHttpClient client(&stop);
    Progress p;
    std::atomic<bool> halfway{false};
    const std::string target = dir->Path() + "stalled.bin";
    // Polls every 5 ms because halfway is set from inside the download's callback on the test
    // thread.
    std::thread setter([&] {
        while (!halfway.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop.Set();
    });
    const update::DownloadResult r =
        client.DownloadFile(http->Url("/stalls"), target, [&](double total, double received) {
            p.calls.emplace_back(total, received);
            if (received >= 2048) halfway.store(true);
        });
    setter.join();
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.reason, "stopped");
    EXPECT_FALSE(fs::exists(target));
    // The last progress call keeps the 2048 bytes received before the stop.
    EXPECT_EQ(p.calls.back(), std::make_pair(0.0, 2048.0));
}

}  // namespace
