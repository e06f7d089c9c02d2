#pragma once
// A small blocking HTTP client on libcurl with the two operations the update
// service needs: a form request whose answer goes into the caller's bounded
// buffer, and a download into a file with progress. Both run on a worker
// thread; a stop event given at construction ends any transfer within
// kStopPollMs. Certificates are always verified.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/StopEvent.h"

namespace update {

// The answer text of a request that could not be sent.
inline constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";
// Last-error codes of the client's own checks.
inline constexpr int kErrorInvalidParameter = 87;  // unsupported method
inline constexpr int kErrorPathNotFound = 3;       // empty URL
// How often a transfer looks at the stop event.
inline constexpr int kStopPollMs = 50;

struct HttpSettings {
    std::string userAgent = "WinHTTP Client/1.0";
    int resolveTimeoutMs = 0;  // 0: no limit of its own (the connect time-out covers it)
    int connectTimeoutMs = 60000;
    int sendTimeoutMs = 30000;
    int receiveTimeoutMs = 30000;  // no byte moving for this long ends a transfer
    std::string caFile;            // empty: the system's certificate store
    int64_t maxDownloadBytes = int64_t(512) << 20;
};

// Progress of a download: (total size, bytes received so far). A total of 0
// says that the download broke off.
using DownloadProgress = std::function<void(double total, double received)>;

struct DownloadResult {
    bool complete = false;  // every announced byte arrived and is in the file
    int64_t received = 0;
    int64_t total = 0;    // the announced length, 0 when none
    long httpStatus = 0;  // 0 when no answer came
    std::string reason;   // why it is not complete
};

class CHttpClient {
  public:
    explicit CHttpClient(const platform::StopEvent* stop = nullptr);

    // Settings back to their defaults and the last error to 0.
    void ResetHttpSettings();
    HttpSettings& Settings() { return settings_; }
    int LastError() const { return lastError_; }
    // Whether the last request's answer was longer than its buffer.
    bool ResponseTruncated() const { return truncated_; }

    // Sends `body` with `method` ("GET" or "POST", any case) and stores at
    // most buffer.size() - 1 answer bytes, zero-terminated; the rest is read
    // and dropped. Returns the bytes stored; -1 for an unsupported method
    // (last error 87), an empty URL (3) or no session. A request that could
    // not be sent (no connection, refused certificate) stores
    // "NO_LINK_SERVER" and returns 0.
    [[nodiscard]] int HttpRequest(std::string_view method, std::string_view url,
                                  std::span<const uint8_t> body, std::span<char> buffer);

    // Stores the URL's content in `path` (created anew, owner-only, never
    // executable). Only a 200 answer with a known, non-zero length within
    // the limit that arrives whole counts; anything else, a write failure or
    // the stop event ends it, calls progress(0, received) and deletes the
    // file.
    [[nodiscard]] DownloadResult DownloadFile(std::string_view url, const std::string& path,
                                              const DownloadProgress& progress);

    // A small resource (a signature) whole in memory: only a 200 answer of
    // at most maxBytes.
    [[nodiscard]] std::optional<std::string> FetchSmall(std::string_view url, size_t maxBytes);

  private:
    const platform::StopEvent* stop_;
    HttpSettings settings_;
    int lastError_ = 0;
    bool truncated_ = false;
};

}  // namespace update
