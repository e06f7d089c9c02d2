/*
 * Turns a descriptor file into bytes. ReadDescriptorFile checks the file, reads a bounded first
 * chunk and lets IsDescriptorText decide its form. Binary contents are returned as they are. Hex
 * text is read further, up to its own bound, and handed to ParseDescriptorText, which turns each
 * two-digit token into a byte.
 */
#include "hid/DescriptorFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace hid {

namespace {

// Gives the value of one hex digit in either case, or -1 for any other character. For example, 'B'
// is lowered to 'b' and gives 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads at most `limit` more bytes of fd onto `data`; false on a read error.
bool ReadUpTo(int fd, std::string& data, size_t limit) {
    char buf[4096];
    while (data.size() < limit) {
        // Asks for no more than the space left, so data never grows past limit. A read that
        // returns 0 means end of file.
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - data.size()));
        // A read interrupted by a signal is retried instead of being reported as an error.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        data.append(buf, size_t(n));
    }
    return true;
}

}  // namespace

bool IsDescriptorText(std::string_view data) {
    for (unsigned char c : data) {
        // Bytes of 0x80 and above make the data binary, and so does any control character other
        // than newline, carriage return or tab.
        if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) return false;
    }
    return true;
}

bool ParseDescriptorText(std::string_view text, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    size_t line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Lines are counted as i reaches each newline. Comment skipping stops on the newline, so
        // the next pass still counts it.
        if (c == '\n') ++line;
        if (c == '#' || text.substr(i, 2) == "//") {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
               text[end] != ',')
            ++end;
        std::string token(text.substr(i, end - i));
        i = end;
        // Only a four-character token may carry the prefix. "0xA1" becomes "A1", which gives
        // 10*16+1 = 161, while "0x5" or "A" fails the two-digit test below.
        if (token.size() == 4 && (token.rfind("0x", 0) == 0 || token.rfind("0X", 0) == 0))
            token = token.substr(2);
        const int hi = token.size() == 2 ? HexDigit(token[0]) : -1;
        const int lo = token.size() == 2 ? HexDigit(token[1]) : -1;
        if (hi < 0 || lo < 0) {
            error = "not a hex byte on line " + std::to_string(line) + ": " + token.substr(0, 16);
            return false;
        }
        // The size is checked before the push, so a descriptor of exactly kMaxDescriptorBytes
        // bytes still passes.
        if (out.size() >= kMaxDescriptorBytes) {
            error = "descriptor longer than " + std::to_string(kMaxDescriptorBytes) + " bytes";
            return false;
        }
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

bool ReadDescriptorFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a descriptor file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file (give a hidraw node as /dev/hidrawN, or a descriptor file)";
        return false;
    }
    if (uint64_t(st.st_size) > kMaxDescriptorFileBytes) {
        error = "file larger than " + std::to_string(kMaxDescriptorFileBytes) + " bytes";
        return false;
    }
    std::string data;
    // Reading one byte past the binary limit tells an oversized binary file apart from one that
    // just fits.
    if (!ReadUpTo(fd, data, kMaxDescriptorBytes + 1)) {
        error = std::strerror(errno);
        return false;
    }
    if (!IsDescriptorText(data)) {
        if (data.size() > kMaxDescriptorBytes) {
            error = "descriptor longer than " + std::to_string(kMaxDescriptorBytes) + " bytes";
            return false;
        }
        out.assign(data.begin(), data.end());
        return true;
    }
    // Hex text: the rest of it, within its own bound (the file may have grown).
    if (!ReadUpTo(fd, data, kMaxDescriptorFileBytes + 1)) {
        error = std::strerror(errno);
        return false;
    }
    if (data.size() > kMaxDescriptorFileBytes) {
        error = "file larger than " + std::to_string(kMaxDescriptorFileBytes) + " bytes";
        return false;
    }
    return ParseDescriptorText(data, out, error);
}

}  // namespace hid
