#pragma once
// Test fixtures of the update tests: a real HTTP or HTTPS server on
// 127.0.0.1 (update_server.py), certificates and Ed25519 keys made with
// openssl at test time, and packages signed with openssl.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

namespace updatetest {

namespace fs = std::filesystem;

inline std::string SourceDir() {
    const char* s = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return s ? s : ".";
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Runs a shell command line; throws when it fails (a broken fixture).
inline void Shell(const std::string& line) {
    if (std::system((line + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("fixture command failed: " + line);
}

// A fresh folder, removed at the end.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "brom-update-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path_ = pattern + "/";
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// Keys and certificates, made once per folder.
struct Crypto {
    explicit Crypto(const std::string& dir) : dir(dir) {}
    std::string dir;

    // An Ed25519 key pair: <name>.pem (private), <name>.pub.pem (public).
    std::string MakeSigner(const std::string& name) {
        Shell("openssl genpkey -algorithm ed25519 -out " + dir + name + ".pem");
        Shell("openssl pkey -in " + dir + name + ".pem -pubout -out " + dir + name + ".pub.pem");
        return dir + name + ".pub.pem";
    }
    // Signs a file with a signer: file + ".sig" (64 raw bytes).
    void Sign(const std::string& file, const std::string& signer, const std::string& out = "") {
        Shell("openssl pkeyutl -sign -rawin -inkey " + dir + signer + ".pem -in " + file +
              " -out " + (out.empty() ? file + ".sig" : out));
    }
    // A self-signed certificate for `name` (a DNS name, or IP:a.b.c.d).
    void MakeCertificate(const std::string& base, const std::string& san) {
        Shell(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=brommelivantos-test -addext subjectAltName=" +
            san + " -keyout " + dir + base + ".key -out " + dir + base + ".crt");
    }
};

// One server process with its routes file and request log.
class Server {
  public:
    Server(const std::string& dir, const std::string& name, const std::string& cert = "")
        : routes_(dir + name + ".routes.json"),
          log_(dir + name + ".log"),
          portFile_(dir + name + ".port") {
        SetRoutes(Json::Value(Json::objectValue));
        WriteAll(log_, "");
        const std::string script = SourceDir() + "/tests/update/update_server.py";
        std::vector<std::string> args = {"python3", script, "--routes",    routes_,
                                         "--log",   log_,   "--port-file", portFile_};
        if (!cert.empty()) {
            args.insert(args.end(), {"--cert", cert + ".crt", "--key", cert + ".key"});
            https_ = true;
        }
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("python3", argv.data());
            _exit(127);
        }
        // Bounded wait for the port.
        for (int i = 0; i < 400 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::string p = ReadAll(portFile_);
            if (!p.empty()) port_ = std::stoi(p);
        }
        if (port_ == 0) throw std::runtime_error("the test server did not start");
    }
    ~Server() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    void SetRoutes(const Json::Value& routes) {
        const std::string tmp = routes_ + ".tmp";
        WriteAll(tmp, Json::StyledWriter().write(routes));
        fs::rename(tmp, routes_);
    }
    std::string Url(const std::string& path) const {
        return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               path;
    }
    int Port() const { return port_; }
    // The requests received so far, one JSON object each.
    std::vector<Json::Value> Requests() const {
        std::vector<Json::Value> out;
        std::istringstream lines(ReadAll(log_));
        std::string line;
        while (std::getline(lines, line)) {
            Json::Value v;
            if (Json::Reader().parse(line, v)) out.push_back(v);
        }
        return out;
    }

  private:
    std::string routes_, log_, portFile_;
    pid_t pid_ = -1;
    int port_ = 0;
    bool https_ = false;
};

// A header of a logged request, by name (any case); empty when absent.
inline std::string Header(const Json::Value& request, const std::string& name) {
    for (const Json::Value& h : request["headers"]) {
        std::string k = h[0].asString();
        if (k.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < k.size(); ++i)
            same = same && std::tolower(k[i]) == std::tolower(name[i]);
        if (same) return h[1].asString();
    }
    return {};
}

// A port on 127.0.0.1 where nothing listens: bound once, then closed.
inline int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(a.sin_port);
}

// The body of a logged request as bytes.
inline std::string Body(const Json::Value& request) {
    const std::string hex = request["body"].asString();
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace updatetest
