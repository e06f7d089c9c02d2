#pragma once
// CJsonFile: the one place where the program's JSON files are read and written.
//
// Reading takes the whole file (comments allowed); a missing, unreadable, empty,
// oversized or unparsable file reads as a null value. Writing produces styled
// JSON with CR LF line ends and replaces the target atomically: the text goes
// to a temporary file in the same folder, is flushed to disk and then renamed
// over the target, so a reader sees either the old or the new file, never a
// partial one.
#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace profiles {

// What became of reading a JSON file.
enum class JsonReadStatus {
    kOk,
    kMissing,         // no such file
    kNotRegularFile,  // a folder, FIFO, device or socket
    kUnreadable,      // exists but cannot be opened or read
    kEmpty,
    kTooLarge,  // above CJsonFile::kMaxFileBytes
    kNotJson,   // does not parse
};

struct JsonReadResult {
    JsonReadStatus status = JsonReadStatus::kMissing;
    Json::Value value;       // null unless status is kOk
    int error = 0;           // errno of a failed open or read
    unsigned fileType = 0;   // S_IFMT bits of what was opened
    std::uint64_t size = 0;  // bytes, as the file system gave them
    std::string parseError;  // the parser's first complaint, for kNotJson

    [[nodiscard]] bool Ok() const { return status == JsonReadStatus::kOk; }
    // Why the file gave no value, as words that follow its path ("does not
    // exist", "is empty", ...); empty when it did.
    [[nodiscard]] std::string Describe() const;
};

// A file that exists but cannot be used (a hand edit gone wrong) is about to
// be replaced by factory data: it is kept beside as "<path>.unreadable" so
// that it can be mended instead of lost. Empty and non-regular files are left.
void KeepUnreadableFile(const std::string& path);

class CJsonFile {
  public:
    // Files larger than this read as null: no data file of the program comes
    // near it, and it keeps a hostile file from exhausting memory.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

    Json::Value ReadJsonFile(const std::string& path) const;
    // The same read, keeping the file's bytes in text as well (for copies made
    // byte for byte once the content was checked); text holds the bytes for
    // kOk and kNotJson.
    [[nodiscard]] JsonReadResult ReadJsonFileText(const std::string& path, std::string& text) const;
    // Writes text as the whole file, atomically as WriteJsonFile does.
    bool WriteTextFile(const std::string& path, const std::string& text) const;
    // The same read, saying why a file gave no value.
    [[nodiscard]] JsonReadResult ReadJsonFileStatus(const std::string& path) const;
    // True when the file now holds the value; false leaves the old file intact.
    bool WriteJsonFile(const std::string& path, const Json::Value& value) const;

    // Local time as year_month_day_hour_minute_second_millisecond, for example
    // 2019_03_07_14_05_09_042: the identifier of a new profile.
    static std::string MakeTimeStamp();
    // The same for a given moment (profile lists take their clock from the
    // caller, so that tests can stop it).
    static std::string MakeTimeStamp(std::chrono::system_clock::time_point when);

    // Parses JSON text with comments allowed; null for text that does not parse
    // or is larger than kMaxFileBytes.
    static Json::Value ParseJsonText(std::string_view text);
    // The styled text written to disk: indented, one member per line, CR LF
    // line ends, exactly one line end at the end.
    static std::string StyledText(const Json::Value& value);
};

}  // namespace profiles
