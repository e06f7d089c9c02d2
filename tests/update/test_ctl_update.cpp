// brommelivantos-ctl update check and update download, run as a program
// against simulated devices and a real HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/update/UpdateServer.h"

namespace {

using namespace updatetest;

// One run of the tool: out and err are the redirected streams read back from files, and exitCode
// is -1 when the shell did not exit normally.
struct CtlResult {
    int exitCode = -1;
    std::string out, err;
};

class CtlUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        crypto.MakeCertificate("local", "IP:127.0.0.1");
        key = crypto.MakeSigner("maker");
        // The "stranger" key pair exists only to make a valid signature by a key the tool does not
        // hold.
        crypto.MakeSigner("stranger");
        // Created last because it needs local.crt and local.key on disk; the constructor blocks
        // until the server has written its port file.
        server = std::make_unique<Server>(home.Path(), "https", home.Path() + "local");
    }
    // Runs the tool with the user's folders in the test's folder and the
    // service, CA and key given through the environment.
    CtlResult Ctl(const std::string& args, const std::string& url = "") {
        // Both files are overwritten on every run, so each CtlResult holds only that run's output.
        const std::string out = home.Path() + "out.txt", err = home.Path() + "err.txt";
        const std::string line =
            "env -u http_proxy -u https_proxy -u HTTP_PROXY -u HTTPS_PROXY NO_PROXY=127.0.0.1 "
            "XDG_DATA_HOME=" +
            home.Path() + "data XDG_CONFIG_HOME=" + home.Path() +
            "config XDG_CACHE_HOME=" + home.Path() +
            "cache BROMMELIVANTOS_UPDATE_URL=" + (url.empty() ? server->Url("/api/updates") : url) +
            " BROMMELIVANTOS_UPDATE_CA=" + home.Path() +
            "local.crt BROMMELIVANTOS_UPDATE_KEY=" + key + " " + BROM_CTL_PATH +
            " --simulate=mouse-receiver,keyboard " + args + " >" + out + " 2>" + err;
        // std::system returns a wait status; WEXITSTATUS is read only when the tool exited
        // normally, and a tool killed by a signal gives -1.
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    }
    // The service offers new mouse firmware; the keyboard is up to date and
    // the program gets no answer.
    void Offer(const std::string& packagePath, const std::string& signature) {
        // The offer is serialized to a string because each by_key entry is the literal answer body
        // sent for that app key.
        Json::Value offer;
        offer["name"] = "MS";
        offer["path"] = server->Url("/fw/ms.run");
        offer["version"] = "0106";
        offer["version_name"] = "1.6";
        Json::Value routes;
        // The mouse key ends in "_-1" because the simulated mouse is reached through its receiver;
        // the program's key has no entry, so it gets no offer.
        routes["/api/updates"]["by_key"]["KORVA_1_QM27R04B_MS_-1"] =
            Json::FastWriter().write(offer);
        // The keyboard is offered 0107, equal to its current version, so it is listed with no
        // offered version.
        routes["/api/updates"]["by_key"]["KORVA_1_QM27R03B_KB_1"] =
            R"({"name":"KB","version":"0107"})";
        routes["/fw/ms.run"]["file"] = packagePath;
        routes["/fw/ms.run.sig"]["file"] = signature;
        server->SetRoutes(routes);
    }
    // The package is a script that would create the marker if anything ran it; Sign writes
    // ms.run.sig next to it with the maker key.
    std::string Package(const std::string& marker) {
        const std::string pkg = home.Path() + "ms.run";
        WriteAll(pkg, "#!/bin/sh\ntouch " + marker + "\n");
        crypto.Sign(pkg, "maker");
        return pkg;
    }
    // Follows from XDG_CACHE_HOME in Ctl: the kept file is named after the offer's name "MS" plus
    // the URL's extension ".run".
    std::string Downloaded() const {
        return home.Path() + "cache/BROMMELIVANTOS/UpdateData/MS.run";
    }

    // Order matters: home must exist before crypto takes its path, and reverse destruction stops
    // the server before the folder is removed.
    TempFolder home;
    Crypto crypto{home.Path()};
    std::string key;
    std::unique_ptr<Server> server;
};

// Text output is one tab-separated line per product: name, current version, offered version or
// "-", and status; here 1 goes with an offered version and 7 with none.
TEST_F(CtlUpdateTest, CheckListsEveryConnectedProductAndTheProgram) {
    const std::string marker = home.Path() + "executed";
    Offer(Package(marker), home.Path() + "ms.run.sig");
    const CtlResult text = Ctl("update check");
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out,
              "MS\tV0105\tV0106\t1\n"
              "KB\tV0107\t-\t7\n"
              "AP\tV1001\t-\t7\n");
    const CtlResult json = Ctl("update check --json");
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "[{\"current\":\"V0105\",\"name\":\"MS\",\"offered\":\"V0106\",\"status\":1},"
              "{\"current\":\"V0107\",\"name\":\"KB\",\"offered\":\"\",\"status\":7},"
              "{\"current\":\"V1001\",\"name\":\"AP\",\"offered\":\"\",\"status\":7}]\n");
    // The mouse answers through its receiver: its key says so, and its
    // firmware goes out in hex.
    const std::vector<Json::Value> requests = server->Requests();
    ASSERT_GE(requests.size(), 3u);
    // The explicit length 43 keeps the trailing NUL: 8 + 22 + 9 + 3 characters plus one; 105 is
    // the hex digits of the mouse's 0x0105.
    EXPECT_EQ(Body(requests[0]), std::string("app_key=KORVA_1_QM27R04B_MS_-1&version=105\0", 43));
    // The third request of the first run is the program's own, with 28 key characters giving 48
    // plus the NUL.
    EXPECT_EQ(Body(requests[2]),
              std::string("app_key=KORVA_0_ALL_BROMMELIVANTOS_1&version=101\0", 49));
    // Neither check may run the package.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(CtlUpdateTest, DownloadKeepsOnlyAVerifiedPackageAndRunsNothing) {
    const std::string marker = home.Path() + "executed";
    const std::string pkg = Package(marker);
    Offer(pkg, pkg + ".sig");
    // The product is named "ms" here and "MS" below; both reach the same offer.
    const CtlResult ok = Ctl("update download ms");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_NE(ok.out.find("progress 100%\n"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("signature verified"), std::string::npos) << ok.out;
    EXPECT_EQ(ReadAll(Downloaded()), ReadAll(pkg));
    struct stat st {};
    ASSERT_EQ(stat(Downloaded().c_str(), &st), 0);
    // No execute bit for anyone, so the kept package cannot be started directly.
    EXPECT_EQ(st.st_mode & 0111, 0u);

    // A well-formed signature by the wrong key, served under the expected ".sig" route.
    crypto.Sign(pkg, "stranger", home.Path() + "stranger.sig");
    Offer(pkg, home.Path() + "stranger.sig");
    const CtlResult refused = Ctl("update download MS");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("the signature does not match"), std::string::npos) << refused.err;
    // The file kept by the first download is gone after the refused one, so a failed verification
    // leaves nothing at that path.
    EXPECT_FALSE(fs::exists(Downloaded()));

    // The keyboard's answer has no path and an equal version, so there is nothing to download.
    const CtlResult nothing = Ctl("update download KB");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("no update is offered for KB"), std::string::npos);
    EXPECT_FALSE(fs::exists(marker));
}

// ClosedPort gives a port where nothing listens; check still lists every product with "-" and
// status 7, but exits 1.
TEST_F(CtlUpdateTest, AnUnreachableServiceIsAFailure) {
    const CtlResult r =
        Ctl("update check", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/updates");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "MS\tV0105\t-\t7\nKB\tV0107\t-\t7\nAP\tV1001\t-\t7\n");
    EXPECT_NE(r.err.find("could not be reached"), std::string::npos);
}

}  // namespace
