/*
 * Loads an Ed25519 public key from PEM text, bare base64 or a small file, and checks detached
 * 64-byte signatures over bytes or a whole file with OpenSSL. Load fills the hidden Key holder,
 * which owns the EVP_PKEY and frees it when destroyed. VerifyFile maps the file and hands its
 * bytes to VerifyBytes, and both fail whenever no key is loaded.
 */
#include "update/Signature.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace update {

// Keeps the OpenSSL type out of the header; EVP_PKEY_free ignores a null pointer, so an empty
// holder can be destroyed.
struct CPublicKey::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

constexpr size_t kRawKeyBytes = 32;
// Key files are tiny; anything larger is no key.
constexpr std::streamsize kMaxKeyFile = 16 * 1024;

// Drops every whitespace character, not only those at the ends, so base64 split over several lines
// joins back into one run.
std::string Trimmed(std::string_view text) {
    std::string out;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

EVP_PKEY* FromPem(std::string_view pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    if (!bio) return nullptr;
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

EVP_PKEY* FromBase64(std::string_view text) {
    const std::string b64 = Trimmed(text);
    // EVP_DecodeBlock keeps the padding, so 44 characters decode to 33 bytes, the last one coming
    // from the '=' pad. Only the first 32 become the key, and any other length or decoded count is
    // rejected.
    if (b64.size() != 44) return nullptr;  // 32 bytes in base64
    unsigned char raw[33];
    if (EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char*>(b64.data()), 44) != 33)
        return nullptr;
    return EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw, kRawKeyBytes);
}

EVP_PKEY* FromText(std::string_view text) {
    if (text.find("-----BEGIN") != std::string_view::npos) return FromPem(text);
    return FromBase64(text);
}

bool ReadSmallFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    // False when the file cannot be opened or holds more than 16 KiB; the size is checked only
    // after the whole file has been read.
    return out.size() <= size_t(kMaxKeyFile);
}

}  // namespace

CPublicKey::CPublicKey() = default;
CPublicKey::~CPublicKey() = default;
CPublicKey::CPublicKey(CPublicKey&&) noexcept = default;
CPublicKey& CPublicKey::operator=(CPublicKey&&) noexcept = default;

bool CPublicKey::Load(std::string_view textOrPath) {
    // Reset first so that every failing path below leaves IsLoaded false.
    key_.reset();
    // A file by that name first: a path can look like base64.
    std::string content;
    struct stat st {};
    // Only the first 4096 characters are tried as a path; text that names no regular file is
    // parsed as the key itself.
    const std::string path(textOrPath.substr(0, 4096));
    const bool isFile = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    EVP_PKEY* pkey = nullptr;
    if (isFile)
        pkey = ReadSmallFile(path, content) ? FromText(content) : nullptr;
    else
        pkey = FromText(textOrPath);
    if (!pkey) return false;
    // A valid PEM key of another algorithm is freed here and rejected.
    if (EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(pkey);
        return false;
    }
    key_ = std::make_unique<Key>();
    key_->pkey = pkey;
    return true;
}

bool CPublicKey::VerifyBytes(std::string_view data, std::string_view signature) const {
    // Any signature that is not exactly 64 bytes fails before OpenSSL is asked; the null digest
    // and engine are what one-shot Ed25519 verification takes.
    if (!key_ || signature.size() != kSignatureBytes) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return false;
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key_->pkey) == 1 &&
              EVP_DigestVerify(
                  ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                  reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool CPublicKey::VerifyFile(const std::string& path, std::string_view signature) const {
    if (!key_) return false;
    // O_NOFOLLOW refuses a symbolic link as the final component, and the checks below reject
    // non-regular and empty files, since a zero-length mmap fails.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // Ed25519 signs the whole message at once: map the file.
        void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ok = VerifyBytes(std::string_view(static_cast<const char*>(map), size_t(st.st_size)),
                             signature);
            munmap(map, size_t(st.st_size));
        }
    }
    close(fd);
    return ok;
}

}  // namespace update
