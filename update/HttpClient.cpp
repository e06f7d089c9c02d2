/*
 * HTTP transfers over libcurl for the updater: form requests into a caller's buffer, downloads
 * into a file, and small fetches into memory. Each method makes its own easy handle, applies the
 * shared settings through ApplyCommon and attaches a sink with its write callback. It then calls
 * Perform, which drives the handle through a multi handle so the stop event is checked between
 * polls. Failures go to lastError_ as CURLcode values or the class's own error codes, and
 * truncated_ says whether the last form answer was cut. Global libcurl setup runs once, on the
 * first client made.
 */
#include "update/HttpClient.h"

#include <curl/curl.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>

namespace update {
namespace {

void InitCurlOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once keeps concurrent first constructions from
    // running it twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char matters because std::tolower on a negative char is
               // undefined.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

long Seconds(int ms) {
    // Rounds up to whole seconds: 1500 ms gives 2, 1 ms gives 1, and zero or less gives 0.
    return ms <= 0 ? 0 : (ms + 999) / 1000;
}

// The settings every transfer shares: time-outs, user agent, certificate
// checks on, only HTTP and HTTPS, proxies from the environment (libcurl's
// default), no signals from a worker thread.
void ApplyCommon(CURL* c, const HttpSettings& s, std::string_view url) {
    // libcurl copies string options, so the temporary string may end with this statement.
    curl_easy_setopt(c, CURLOPT_URL, std::string(url).c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_USERAGENT, s.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeoutMs));
    // Send and receive: a transfer that moves no byte for this long ends.
    const int idleMs = std::max(s.sendTimeoutMs, s.receiveTimeoutMs);
    if (idleMs > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // With send 30000 ms and receive 60000 ms, a transfer averaging under one byte a second
        // for 60 s ends with a time-out.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, Seconds(idleMs));
    }
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl check that the certificate names the host.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s.caFile.c_str());
}

// Runs one transfer on a multi handle, looking at the stop event between
// polls, so that a stop ends even a stalled connection at once.
CURLcode Perform(CURL* easy, const platform::StopEvent* stop) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    for (;;) {
        if (stop && stop->IsSet()) {
            // A stop is reported as CURLE_ABORTED_BY_CALLBACK, which DescribeFailure turns into
            // "stopped".
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            // Every multi-handle error is reported as CURLE_FAILED_INIT.
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg == CURLMSG_DONE) {
                result = m->data.result;
                done = true;
            }
        }
        if (done || running == 0) break;
        // kStopPollMs bounds how long a stop goes unseen; the poll returns sooner on socket
        // activity.
        curl_multi_poll(multi, nullptr, 0, kStopPollMs, nullptr);
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

// The answer of a form request, bounded by its buffer.
struct BoundedSink {
    std::span<char> buffer;
    size_t stored = 0;
    bool truncated = false;
};

size_t WriteBounded(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BoundedSink*>(user);
    const size_t n = size * count;
    // One byte is kept for the terminator that HttpRequest writes, which needs a non-empty buffer.
    // For example, with an 8-byte buffer and 10 bytes arriving, room is 7, take is 7 and the
    // answer is truncated.
    const size_t room = sink->buffer.size() - 1 - sink->stored;
    const size_t take = std::min(n, room);
    std::memcpy(sink->buffer.data() + sink->stored, data, take);
    sink->stored += take;
    if (take < n) sink->truncated = true;  // the rest is read and dropped
    // Reporting all n bytes as taken keeps libcurl from treating a full buffer as a write error,
    // so the transfer still completes.
    return n;
}

long ResponseCode(CURL* c) {
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// Whether the request went out on a connection (WinHTTP-style "sent").
bool RequestSent(CURL* c) {
    long requestSize = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestSize);
    // A request size of 0 means no request byte went out, for example when the name lookup or the
    // connection failed.
    return requestSize > 0;
}

void WriteNoLink(std::span<char> buffer) {
    // The text is clipped to the buffer and always terminated.
    const size_t n = std::min(kNoLinkServer.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), kNoLinkServer.data(), n);
    buffer[n] = '\0';
}

// A download in progress: the file, the announced length and what came.
struct FileSink {
    CURL* easy = nullptr;
    const std::string* path = nullptr;
    const DownloadProgress* progress = nullptr;
    int64_t limit = 0;
    int fd = -1;
    int64_t total = 0;
    int64_t received = 0;
    std::string refusal;
};

// The first body bytes decide whether the answer is taken at all.
bool AcceptAnswer(FileSink& s) {
    const long code = ResponseCode(s.easy);
    curl_off_t length = -1;
    curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // A 200 status, a positive announced length and a length within the limit are all required;
    // with a limit of 10 MB, an answer announcing 12 MB is refused.
    if (code != 200) {
        s.refusal = "HTTP status " + std::to_string(code);
    } else if (length <= 0) {
        s.refusal = "no length announced";
    } else if (length > s.limit) {
        s.refusal = "longer than the limit";
    } else {
        s.total = length;
        // A new file, owner-only: a stale file of an earlier run (perhaps
        // executable) is removed first, never truncated.
        unlink(s.path->c_str());
        // Together with O_CREAT, O_EXCL fails if anything reappeared at the path after the unlink,
        // a symbolic link included.
        s.fd = open(s.path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (s.fd < 0) s.refusal = std::string("file not created: ") + std::strerror(errno);
    }
    return s.refusal.empty();
}

bool WriteAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        // A retry after EINTR; a write of 0 counts as failure, so the loop cannot spin.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

size_t WriteFile(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<FileSink*>(user);
    const size_t n = size * count;
    // Returning fewer bytes than given makes libcurl end the transfer with a write error; refusal
    // carries the real reason.
    if (s->fd < 0 && !AcceptAnswer(*s)) return 0;
    // For example, with total 1000 and received 900, a 200-byte chunk is refused.
    if (s->received + int64_t(n) > s->total) {
        s->refusal = "more bytes than announced";
        return 0;
    }
    if (!WriteAll(s->fd, data, n)) {
        s->refusal = std::string("file not written: ") + std::strerror(errno);
        return 0;
    }
    s->received += int64_t(n);
    // progress points at a std::function, which is tested for a target before it is called.
    if (*s->progress) (*s->progress)(double(s->total), double(s->received));
    return n;
}

std::string DescribeFailure(CURLcode code, long status, const FileSink& s) {
    // A refusal comes first because libcurl reports it only as a write error.
    if (!s.refusal.empty()) return s.refusal;
    if (code == CURLE_ABORTED_BY_CALLBACK) return "stopped";
    if (code != CURLE_OK) return curl_easy_strerror(code);
    if (status != 200) return "HTTP status " + std::to_string(status);
    // A total of 0 with no refusal means no body byte came, so AcceptAnswer never ran.
    if (s.total == 0) return "no content";
    return "incomplete";
}

// Downloads go into memory for small resources.
struct MemorySink {
    std::string data;
    size_t limit = 0;
    bool overflow = false;
};

size_t WriteMemory(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<MemorySink*>(user);
    const size_t n = size * count;
    // On overflow the fetch fails as a whole at the status check, with no partial data returned.
    if (s->data.size() + n > s->limit) {
        s->overflow = true;
        return 0;
    }
    s->data.append(data, n);
    return n;
}

}  // namespace

CHttpClient::CHttpClient(const platform::StopEvent* stop) : stop_(stop) {
    InitCurlOnce();
}

void CHttpClient::ResetHttpSettings() {
    settings_ = HttpSettings{};
    lastError_ = 0;
    truncated_ = false;
}

int CHttpClient::HttpRequest(std::string_view method, std::string_view url,
                             std::span<const uint8_t> body, std::span<char> buffer) {
    // Cleared first, so an early return never reports the previous answer's truncation.
    truncated_ = false;
    const bool post = EqualsNoCase(method, "POST");
    if (!post && !EqualsNoCase(method, "GET")) {
        lastError_ = kErrorInvalidParameter;
        return -1;
    }
    if (url.empty()) {
        lastError_ = kErrorPathNotFound;
        return -1;
    }
    // An empty buffer returns -1 without touching lastError_.
    if (buffer.empty()) return -1;
    Easy easy(curl_easy_init());
    if (!easy) {
        lastError_ = CURLE_FAILED_INIT;
        return -1;
    }
    CURL* c = easy.get();
    ApplyCommon(c, settings_, url);
    const std::string length = "Content-Length: " + std::to_string(body.size());
    // libcurl does not copy the header list, so HeaderList keeps it alive until Perform returns.
    // The empty "Expect:" stops libcurl from sending Expect: 100-continue.
    HeaderList headers(curl_slist_append(nullptr, length.c_str()));
    curl_slist_append(headers.get(), "Content-Type: application/x-www-form-urlencoded");
    curl_slist_append(headers.get(), "Accept:application/prs.Korva.v1+json");
    curl_slist_append(headers.get(), "Expect:");
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // A GET with a body sends that body, and CUSTOMREQUEST keeps the method name GET. libcurl
    // reads POSTFIELDS from the caller's span during Perform.
    if (post || !body.empty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.empty() ? "" : (const char*)body.data());
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, post ? "POST" : "GET");
    }
    BoundedSink sink;
    sink.buffer = buffer;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBounded);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = Perform(c, stop_);
    // lastError_ is written only on failure; a success keeps the earlier value.
    if (result != CURLE_OK) lastError_ = int(result);
    // stored is at most size - 1, so the terminator always fits.
    buffer[sink.stored] = '\0';
    truncated_ = sink.truncated;
    if (!RequestSent(c)) {
        WriteNoLink(buffer);
        // Returns 0, as an empty answer does, but the buffer holds the kNoLinkServer text.
        return 0;
    }
    // The byte count comes back whatever the HTTP status was.
    return int(sink.stored);
}

DownloadResult CHttpClient::DownloadFile(std::string_view url, const std::string& path,
                                         const DownloadProgress& progress) {
    DownloadResult r;
    // With an empty URL no handle is made, and result stays CURLE_URL_MALFORMAT.
    Easy easy(url.empty() ? nullptr : curl_easy_init());
    FileSink sink;
    sink.easy = easy.get();
    sink.path = &path;
    sink.progress = &progress;
    sink.limit = settings_.maxDownloadBytes;
    CURLcode result = CURLE_URL_MALFORMAT;
    if (easy) {
        CURL* c = easy.get();
        ApplyCommon(c, settings_, url);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        // Small chunks mean WriteFile, and with it progress, is called often.
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 1024L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
        result = Perform(c, stop_);
        r.httpStatus = ResponseCode(c);
    }
    if (result != CURLE_OK) lastError_ = int(result);
    bool closed = true;
    // The data is flushed before close; a failure of either counts as the file not written.
    if (sink.fd >= 0) closed = fsync(sink.fd) == 0 && close(sink.fd) == 0;
    r.total = sink.total;
    r.received = sink.received;
    // For example, total 1000 with received 1000 and result OK is complete; received 999 falls to
    // "incomplete".
    r.complete = result == CURLE_OK && closed && sink.fd >= 0 && sink.total > 0 &&
                 sink.received == sink.total;
    if (r.complete) return r;
    r.reason = closed ? DescribeFailure(result, r.httpStatus, sink) : "file not written";
    // A file is removed only when this download created it.
    if (sink.fd >= 0) unlink(path.c_str());
    // A last progress call with total 0 follows every failure.
    if (progress) progress(0, double(sink.received));
    return r;
}

std::optional<std::string> CHttpClient::FetchSmall(std::string_view url, size_t maxBytes) {
    if (url.empty()) return std::nullopt;
    Easy easy(curl_easy_init());
    if (!easy) return std::nullopt;
    CURL* c = easy.get();
    ApplyCommon(c, settings_, url);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    MemorySink sink;
    sink.limit = maxBytes;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteMemory);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = Perform(c, stop_);
    if (result != CURLE_OK) {
        lastError_ = int(result);
        return std::nullopt;
    }
    // A non-200 final status or an overflow gives nullopt without setting lastError_.
    if (ResponseCode(c) != 200 || sink.overflow) return std::nullopt;
    return sink.data;
}

}  // namespace update
