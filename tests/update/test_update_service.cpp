// The update service's threads against real HTTP and HTTPS servers on
// 127.0.0.1: the check and its answers, downloads that must come whole and
// signed before anything runs, the updater's report, and stopping in the
// middle of a stalled transfer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/update/UpdateServer.h"
#include "update/LastCheck.h"
#include "update/UpdateService.h"

namespace {

using namespace updatetest;
using namespace update;
using Clock = std::chrono::steady_clock;
using Link = DeviceFirmware::Link;

// Counts the view callbacks. The counters are atomic so that WaitFor on the test thread can read
// them while another thread raises them.
class RecordingView : public IUpdateView {
  public:
    void OnUpdateChanged() override { ++changes; }
    void OnUpdateStartFailed() override { ++startFailures; }
    std::atomic<int> changes{0};
    std::atomic<int> startFailures{0};
};

// Polls until the condition holds; bounded, generous for a loaded machine.
template <class Pred>
bool WaitFor(Pred pred, int ms = 30000) {
    // The deadline is taken once from the steady clock, so a change of the wall clock can neither
    // shorten nor stretch the wait.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look after the deadline, so a condition that became true during the final sleep
    // still counts. With ms = 0 the loop never runs and the predicate is asked exactly once.
    return pred();
}

// These keys are the app_key values the service sends. The server's by_key routes answer each key
// separately, and the expected request bodies spell them out.
const char* kKeyboardKey = "KORVA_1_QM27R03B_KB_1";
const char* kAppKey = "KORVA_0_ALL_BROMMELIVANTOS_1";

// A firmware updater: notes each run in a log beside it.
std::string UpdaterScript(const std::string& log) {
    // Each run appends one "ran" line. The log's line count therefore equals the number of runs,
    // e.g. "ran\nran\nran\n" for three.
    return "#!/bin/sh\necho ran >> " + log + "\n";
}

class UpdateServiceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            unsetenv(v);
        dir = new TempFolder();
        crypto = new Crypto(dir->Path());
        crypto->MakeCertificate("local", "IP:127.0.0.1");
        makerKey = new std::string(crypto->MakeSigner("maker"));
        crypto->MakeSigner("stranger");
        http = new Server(dir->Path(), "http");
        https = new Server(dir->Path(), "https", dir->Path() + "local");
    }
    // Deletes in reverse order of creation: the servers go before the crypto helper and the folder
    // they serve from.
    static void TearDownTestSuite() {
        delete https;
        delete http;
        delete makerKey;
        delete crypto;
        delete dir;
    }

    // Each test gets fresh data and updates folders, so no last-check date or download leaks from
    // one test into the next.
    void SetUp() override {
        run = std::make_unique<TempFolder>();
        fs::create_directories(run->Path() + "data");
        fs::create_directories(run->Path() + "updates");
    }
    void TearDown() override {
        // The threads are stopped before the service is destroyed. A test that never called Start
        // leaves service empty, hence the check.
        if (service) service->StopUpdateService();
        service.reset();
    }

    // Aims the service at the given server, trusting local.crt and verifying with the maker's key.
    // Tests change single fields of the result before Start.
    UpdateServiceSetup ServiceSetup(std::vector<UpdateEntry> entries, const Server& server) {
        UpdateServiceSetup s;
        s.entries = std::move(entries);
        s.config.serviceUrl = server.Url("/api/updates");
        s.config.caFile = dir->Path() + "local.crt";
        s.config.publicKey = *makerKey;
        s.appDataRoot = run->Path() + "data/";
        s.updateFolder = run->Path() + "updates/";
        return s;
    }
    // Assigning a new service destroys the previous one. Tests that start several times in a loop
    // stop each one first. view and runner are fixture members shared by every start within a
    // test.
    void Start(UpdateServiceSetup s) {
        service = std::make_unique<CUpdateService>(std::move(s), &view, &runner);
        service->StartUpdateService();
    }
    // Snapshot is taken per call. ItemStatus gives -1 while item k does not exist yet, so WaitFor
    // conditions simply stay false until the list is filled.
    int WindowStatus() const { return service->Snapshot().windowStatus; }
    int ItemStatus(size_t k) const {
        const UpdateSnapshot s = service->Snapshot();
        return k < s.items.size() ? s.items[k].info.status : -1;
    }
    // One keyboard entry on cable. Its default version 0x0107 is shown as "V0107" and sent as
    // "version=107".
    static std::vector<UpdateEntry> Keyboard(uint16_t version = 0x0107) {
        return BuildUpdateEntries({{{}, {Link::Cable, version}, {}}}, 0);
    }
    // A package in this test's folder, signed by the maker unless told.
    std::string Package(const std::string& name, const std::string& content) {
        // Sign leaves the signature beside the file as path + ".sig", which ServeSigned and the
        // other tests serve.
        const std::string path = run->Path() + name;
        WriteAll(path, content);
        crypto->Sign(path, "maker");
        return path;
    }
    // "0108" is newer than the keyboard's 0107, so the item becomes kItemNeedUpdate. The program's
    // own package uses device id 1, which is handed to xdg-open instead of being run.
    static Json::Value Offer(const std::string& url, int deviceId = 2) {
        Json::Value a;
        a["name"] = "KB";
        a["path"] = url;
        a["version"] = "0108";
        a["version_name"] = "1.8";
        a["device_id"] = deviceId;
        return a;
    }
    // FastWriter writes compact JSON on one line, which serves as the route's body text.
    static std::string Text(const Json::Value& v) { return Json::FastWriter().write(v); }
    // The keyboard is offered `pkg` with its signature.
    static void ServeSigned(Server& server, const std::string& pkg) {
        // The offer points back at this same server: the package at /fw/kb.run and its signature
        // at /fw/kb.run.sig.
        Json::Value routes;
        routes["/api/updates"]["body"] = Text(Offer(server.Url("/fw/kb.run")));
        routes["/fw/kb.run"]["file"] = pkg;
        routes["/fw/kb.run.sig"]["file"] = pkg + ".sig";
        server.SetRoutes(routes);
    }
    // Checks the keyboard and confirms the offer.
    bool StartAndConfirm(Server& server) {
        // Returns false rather than asserting because gtest ASSERT macros only work in functions
        // returning void. Callers wrap the call in ASSERT_TRUE.
        Start(ServiceSetup(Keyboard(), server));
        if (!WaitFor([&] { return WindowStatus() == kWindowHaveUpdates; })) return false;
        service->ConfirmUpdate();
        return true;
    }

    // Static so that the certificate, the signer keys and both servers are made once per suite.
    static TempFolder* dir;
    static Crypto* crypto;
    static std::string* makerKey;
    static Server* http;
    static Server* https;

    std::unique_ptr<TempFolder> run;
    RecordingView view;
    CProcessRunner runner;
    std::unique_ptr<CUpdateService> service;
};
TempFolder* UpdateServiceTest::dir = nullptr;
Crypto* UpdateServiceTest::crypto = nullptr;
std::string* UpdateServiceTest::makerKey = nullptr;
Server* UpdateServiceTest::http = nullptr;
Server* UpdateServiceTest::https = nullptr;

TEST_F(UpdateServiceTest, WithNothingToAskTheListStaysEmptyAndTheWindowShowsStatus2) {
    // With no entries nothing is asked. The window still settles on kWindowNoAnswer, and nothing
    // is busy, so it may close.
    Start(ServiceSetup({}, *http));
    ASSERT_TRUE(WaitFor([&] { return WindowStatus() == kWindowNoAnswer; }));
    EXPECT_TRUE(service->Snapshot().items.empty());
    EXPECT_TRUE(service->CanClose());
    // The first start writes today's date.
    EXPECT_EQ(ReadLastCheckDate(run->Path() + "data/"), TodayText());
}

TEST_F(UpdateServiceTest, TheCheckAsksForEachEntryAndShowsTheAnswers) {
    Json::Value routes;
    // by_key answers per app_key in the request body, so the keyboard and the program's entry get
    // different answers from one URL.
    routes["/api/updates"]["by_key"][kKeyboardKey] = Text(Offer("https://h/fw/kb.run"));
    // An answer without "name" leaves the item as it was before the answer.
    routes["/api/updates"]["by_key"][kAppKey] = R"({"version":"2000","version_name":"2.0"})";
    http->SetRoutes(routes);
    WriteLastCheckDate(run->Path() + "data/", "2001-2-3");
    // The servers live for the whole suite, so requests are counted from this point on.
    const size_t before = http->Requests().size();
    // Passing 1012 instead of 0 adds the program's own item "AP" after the keyboard.
    Start(ServiceSetup(BuildUpdateEntries({{{}, {Link::Cable, 0x0107}, {}}}, 1012), *http));
    // The stored date shows until the first answer, which makes it today's; the
    // check thread may already have had one (a slow build's test thread is late).
    const std::string shown = service->Snapshot().lastCheckDate;
    EXPECT_TRUE(shown == "2001-2-3" || shown == TodayText()) << shown;
    ASSERT_TRUE(WaitFor([&] { return WindowStatus() == kWindowHaveUpdates; }));

    const UpdateSnapshot s = service->Snapshot();
    ASSERT_EQ(s.items.size(), 2u);
    EXPECT_EQ(s.items[0].info.name, "KB");
    EXPECT_EQ(s.items[0].info.status, kItemNeedUpdate);
    EXPECT_EQ(s.items[0].info.currentVersionText, "V0107");
    EXPECT_EQ(s.items[0].info.newVersionText, "V0108");
    EXPECT_EQ(s.items[0].info.downloadFile, run->Path() + "updates/KB.run");
    EXPECT_TRUE(s.items[0].checked);
    EXPECT_TRUE(s.items[0].checkEnabled);
    EXPECT_EQ(s.items[1].info.name, "AP");
    EXPECT_EQ(s.items[1].info.status, kItemUpToDate);
    EXPECT_EQ(s.items[1].info.currentVersionText, "V1001");
    EXPECT_EQ(s.items[1].info.newVersionText, "");
    EXPECT_FALSE(s.items[1].checkEnabled);
    EXPECT_TRUE(s.updateButton);
    EXPECT_EQ(s.lastCheckDate, TodayText());
    EXPECT_EQ(ReadLastCheckDate(run->Path() + "data/"), TodayText());

    const std::vector<Json::Value> requests = http->Requests();
    ASSERT_EQ(requests.size(), before + 2);
    // Each body ends in a NUL byte, hence the explicit lengths. For the keyboard: 8 for
    // "app_key=", 21 for the key, 9 for "&version=", 3 for "107", and 1 for the NUL, which makes
    // 42. Content-Length counts the NUL too.
    const std::string kb("app_key=KORVA_1_QM27R03B_KB_1&version=107\0", 42);
    const std::string ap("app_key=KORVA_0_ALL_BROMMELIVANTOS_1&version=1012\0", 50);
    EXPECT_EQ(Body(requests[before]), kb);
    EXPECT_EQ(Header(requests[before], "Content-Length"), "42");
    EXPECT_EQ(Body(requests[before + 1]), ap);
    // Unchecking the only offer hides the update button again.
    service->SetChecked(0, false);
    EXPECT_FALSE(service->Snapshot().updateButton);
}

TEST_F(UpdateServiceTest, AnUnreachableOrUnconfiguredServiceMarksEverythingUpToDateWithStatus2) {
    // Neither case may reach the HTTP server: the first targets a closed port and the second sends
    // nothing. The unchanged request count at the end proves it.
    const size_t before = http->Requests().size();
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/updates",
        "",  // no service configured: nothing is sent
    };
    for (const std::string& url : urls) {
        UpdateServiceSetup s =
            ServiceSetup(BuildUpdateEntries({{{}, {Link::Cable, 0x0107}, {}}}, 1012), *http);
        s.config.serviceUrl = url;
        Start(std::move(s));
        ASSERT_TRUE(WaitFor([&] { return WindowStatus() == kWindowNoAnswer; })) << url;
        for (const UpdateItem& i : service->Snapshot().items) {
            EXPECT_EQ(i.info.status, kItemUpToDate) << url;
            EXPECT_FALSE(i.checkEnabled) << url;
        }
        // Stopped before the next iteration's Start replaces the service.
        service->StopUpdateService();
    }
    EXPECT_EQ(http->Requests().size(), before);
}

TEST_F(UpdateServiceTest, HostileAnswersLeaveTheItemUpToDate) {
    const std::vector<std::pair<const char*, std::string>> answers = {
        {"over-long",
         "{\"name\":\"KB\",\"version\":\"0108\",\"x\":\"" + std::string(500000, 'a') + "\"}"},
        {"name of the wrong type", R"({"name":["KB"],"version":"0108","path":"https://h/x"})"},
        {"device id as text", R"({"name":"KB","version":"0108","device_id":"1"})"},
        {"no JSON", "<html><body>Service unavailable</body></html>"},
    };
    // All answers come from the same HTTPS server, and its routes are replaced per case. Each case
    // must end in kWindowLatest with the keyboard still up to date.
    for (const auto& [what, text] : answers) {
        Json::Value routes;
        routes["/api/updates"]["body"] = text;
        https->SetRoutes(routes);
        Start(ServiceSetup(Keyboard(), *https));
        ASSERT_TRUE(WaitFor([&] { return WindowStatus() == kWindowLatest; })) << what;
        EXPECT_EQ(ItemStatus(0), kItemUpToDate) << what;
        service->StopUpdateService();
    }
}

// The updater reports its end a second after it exited (its message travels
// through the main window): it must not be run again meanwhile.
TEST_F(UpdateServiceTest, ASignedPackageOverHttpsIsVerifiedRunOnceAndReportsBack) {
    const std::string log = run->Path() + "runs.log";
    // The package is the logging script, signed by the maker and served over HTTPS.
    const std::string pkg = Package("kb.run", UpdaterScript(log));
    ServeSigned(*https, pkg);
    ASSERT_TRUE(StartAndConfirm(*https));
    // Once the update is confirmed, the button hides and the service refuses to close.
    EXPECT_FALSE(service->Snapshot().updateButton);
    EXPECT_FALSE(service->CanClose());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(log); }));
    EXPECT_EQ(ItemStatus(0), kItemUpdating);
    EXPECT_EQ(WindowStatus(), kWindowUpdating);
    // Waits one second while the updater has already exited, then delivers its report directly.
    // The log must still show one run.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    service->OnUpdateProgress(kProgressPercent, 60);
    EXPECT_EQ(service->Snapshot().items[0].percent, 60);
    // The finished report makes the offered version current and clears the new version.
    service->OnUpdateProgress(kProgressFinished, 0);
    const UpdateSnapshot s = service->Snapshot();
    EXPECT_EQ(s.items[0].info.status, kItemUpToDate);
    EXPECT_EQ(s.items[0].info.currentVersionText, "V0108");
    EXPECT_EQ(s.items[0].info.newVersionText, "");
    EXPECT_EQ(s.windowStatus, kWindowLatest);
    EXPECT_TRUE(service->CanClose());
    service->StopUpdateService();
    // Read after the threads are stopped, so no later run can still append.
    EXPECT_EQ(ReadAll(log), "ran\n");
    EXPECT_EQ(view.startFailures.load(), 0);
}

// Puts PATH back however the case ends.
struct ScopedPath {
    // Holds the PATH to restore. The destructor puts it back even when an assertion leaves the
    // loop body early.
    std::string saved;
    ~ScopedPath() { setenv("PATH", saved.c_str(), 1); }
};

// The program's own package (device 1) is not run: once whole and verified it
// goes to the desktop's package installer through xdg-open (here a stand-in
// on PATH that keeps what it was given). An opener that refuses it, or none
// at all, fails the item and says so.
TEST_F(UpdateServiceTest, TheProgramsOwnPackageGoesToTheDesktopsInstaller) {
    const struct {
        const char* what;
        const char* opener;  // the stand-in's script; nullptr: no xdg-open at all
        bool fails;
    } kCases[] = {
        {"opened", "exit 0", false},
        {"refused", "exit 3", true},
        {"no opener", nullptr, true},
    };
    // If PATH is unset, restoring it falls back to the usual system folders.
    const char* const path = std::getenv("PATH");
    const std::string savedPath = path ? path : "/usr/bin:/bin";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case calls SetUp and TearDown itself, getting a fresh run folder and service. The
        // fixture's own calls still frame the whole test.
        SetUp();
        // view is shared by all cases, so its failure count starts again at zero.
        view.startFailures = 0;
        const std::string bin = run->Path() + "bin";
        fs::create_directories(bin);
        const std::string given = run->Path() + "given";
        if (c.opener) {
            // The copy appears whole, once the stand-in has read the file.
            WriteAll(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + given +
                                            "\ncat \"$1\" > " + given + ".part && mv " + given +
                                            ".part " + given + ".copy\n" + c.opener + "\n");
            ::chmod((bin + "/xdg-open").c_str(), 0700);
        }
        const std::string pkg = Package("app.deb", "a package, not a program");
        Json::Value routes;
        // Device id 1 marks the program's own package.
        routes["/api/updates"]["body"] = Text(Offer(https->Url("/app/app.deb"), 1));
        routes["/app/app.deb"]["file"] = pkg;
        routes["/app/app.deb.sig"]["file"] = pkg + ".sig";
        https->SetRoutes(routes);
        // Only the stand-in's folder when there is none: no opener anywhere.
        const ScopedPath restorePath{savedPath};
        // In the "no opener" case PATH holds only the empty bin folder, so no xdg-open is found
        // anywhere.
        setenv("PATH", (c.opener ? bin + ":" + savedPath : bin).c_str(), 1);
        const bool confirmed = StartAndConfirm(*https);
        if (confirmed && c.fails) {
            EXPECT_TRUE(WaitFor([&] { return ItemStatus(0) == kItemFailed; }));
            // The window hears of it just after the item changed.
            EXPECT_TRUE(WaitFor([&] { return view.startFailures.load() == 1; }));
        }
        if (confirmed && !c.fails) {
            EXPECT_TRUE(WaitFor([&] { return fs::exists(given + ".copy"); }));
            service->StopUpdateService();
            // The download is named from the offer's "KB" and the URL's ".deb" extension, in the
            // updates folder.
            const std::string file = run->Path() + "updates/KB.deb";
            EXPECT_EQ(ReadAll(given), file + "\n");
            EXPECT_EQ(ReadAll(given + ".copy"), "a package, not a program");
            EXPECT_NE(ItemStatus(0), kItemFailed);
            // Handed over, never made runnable.
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none);
        }
        // Checked outside the branches so that a failed confirmation is still reported in every
        // case.
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(view.startFailures.load(), c.fails ? 1 : 0);
        // Stops this case's service before the next case replaces it. ScopedPath restores PATH at
        // the end of the iteration.
        TearDown();
    }
}

TEST_F(UpdateServiceTest, AnUpdaterThatNeverReportsRunsAtMostThreeTimesThenFails) {
    const std::string log = run->Path() + "runs.log";
    // The updater appends to its log but never reports back.
    const std::string pkg = Package("kb.run", UpdaterScript(log));
    ServeSigned(*http, pkg);
    ASSERT_TRUE(StartAndConfirm(*http));
    // Sixty seconds, to leave room for three runs and the waits between them.
    ASSERT_TRUE(WaitFor([&] { return ItemStatus(0) == kItemFailed; }, 60000));
    EXPECT_EQ(ReadAll(log), "ran\nran\nran\n");
}

TEST_F(UpdateServiceTest, NothingThatIsNotWholeAndSignedIsKeptOrRun) {
    const std::string marker = run->Path() + "executed";
    const std::string pkg = Package("kb.run", "#!/bin/sh\ntouch " + marker + "\n");
    const std::string tampered = run->Path() + "tampered.run";
    // The tampered script differs from pkg yet is served with pkg's signature.
    WriteAll(tampered, "#!/bin/sh\ntouch " + marker + "\necho evil\n");
    const std::string strangerSig = run->Path() + "stranger.sig";
    // A real signature over pkg, but made with a key the service does not trust.
    crypto->Sign(pkg, "stranger", strangerSig);
    const std::string garbageSig = run->Path() + "garbage.sig";
    // 64 'x' characters stand where a signature file is expected.
    WriteAll(garbageSig, std::string(64, 'x'));

    Json::Value routes;
    auto serve = [&](const std::string& path, const std::string& file, const std::string& sig) {
        routes[path]["file"] = file;
        // An empty sig adds no ".sig" route, so the signature request finds nothing.
        if (!sig.empty()) routes[path + ".sig"]["file"] = sig;
    };
    serve("/tampered", tampered, pkg + ".sig");
    serve("/stranger", pkg, strangerSig);
    serve("/garbage", pkg, garbageSig);
    serve("/unsigned", pkg, "");
    serve("/truncated", pkg, pkg + ".sig");
    routes["/truncated"]["send"] = 5;
    serve("/nolength", pkg, pkg + ".sig");
    routes["/nolength"]["length"] = "omit";
    serve("/notfound", run->Path() + "missing", pkg + ".sig");
    routes["/notfound"]["status"] = 404;
    routes["/notfound"]["body"] = "not found";
    // /notfound answers with the status and body only, so its "file" entry is removed.
    routes["/notfound"].removeMember("file");

    for (const char* path : {"/tampered", "/stranger", "/garbage", "/unsigned", "/truncated",
                             "/nolength", "/notfound", "/withoutkey"}) {
        routes["/api/updates"]["body"] = Text(Offer(https->Url(path)));
        https->SetRoutes(routes);
        UpdateServiceSetup s = ServiceSetup(Keyboard(), *https);
        // The route is added only for this case, and the public key is cleared, so a properly
        // signed package must still fail.
        if (std::string(path) == "/withoutkey") {
            serve("/withoutkey", pkg, pkg + ".sig");
            https->SetRoutes(routes);
            s.config.publicKey.clear();
        }
        Start(std::move(s));
        ASSERT_TRUE(WaitFor([&] { return WindowStatus() == kWindowHaveUpdates; })) << path;
        service->ConfirmUpdate();
        ASSERT_TRUE(WaitFor([&] { return ItemStatus(0) == kItemFailed; })) << path;
        // Failed items stay checked, ready for the next confirmation.
        EXPECT_TRUE(service->Snapshot().items[0].checked) << path;
        service->StopUpdateService();
        // An empty updates folder means no partial or rejected download was kept.
        EXPECT_TRUE(fs::is_empty(run->Path() + "updates")) << path;
    }
    // The marker is missing, so no downloaded script was ever executed.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(UpdateServiceTest, StoppingDuringAStalledDownloadJoinsEveryThreadWithinASecond) {
    // 20000 bytes stalled after 4096 give 4096 / 20000 = 20.48 %, so percent reaches 20 and then
    // stops. No signature route is needed because the download never finishes.
    const std::string pkg = Package("kb.run", std::string(20000, '#'));
    Json::Value routes;
    routes["/api/updates"]["body"] = Text(Offer(https->Url("/fw/kb.run")));
    routes["/fw/kb.run"]["file"] = pkg;
    routes["/fw/kb.run"]["stall_after"] = 4096;
    https->SetRoutes(routes);
    ASSERT_TRUE(StartAndConfirm(*https));
    ASSERT_TRUE(WaitFor([&] { return service->Snapshot().items[0].percent >= 20; }));
    EXPECT_EQ(ItemStatus(0), kItemDownloading);
    EXPECT_FALSE(service->CanClose());
    const auto start = Clock::now();
    service->StopUpdateService();
    // StopUpdateService has to join the threads while the transfer hangs, within a second.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(service->IsRunning());
    // The partial download is removed on stop.
    EXPECT_TRUE(fs::is_empty(run->Path() + "updates"));
}

}  // namespace
