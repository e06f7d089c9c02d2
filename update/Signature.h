#pragma once
// Detached Ed25519 signatures of downloaded packages, checked with OpenSSL's
// EVP interface against the maker's public key.
#include <memory>
#include <string>
#include <string_view>

namespace update {

inline constexpr size_t kSignatureBytes = 64;

// An Ed25519 public key. Read from PEM text ("-----BEGIN PUBLIC KEY-----"),
// from the base64 of its 32 raw bytes, or from a file holding either.
class CPublicKey {
  public:
    CPublicKey();
    ~CPublicKey();
    CPublicKey(CPublicKey&&) noexcept;
    CPublicKey& operator=(CPublicKey&&) noexcept;

    // False (and no key) for anything but an Ed25519 public key.
    [[nodiscard]] bool Load(std::string_view textOrPath);
    bool IsLoaded() const { return key_ != nullptr; }

    // Whether `signature` (64 raw bytes) signs the whole file at `path`.
    [[nodiscard]] bool VerifyFile(const std::string& path, std::string_view signature) const;
    [[nodiscard]] bool VerifyBytes(std::string_view data, std::string_view signature) const;

  private:
    struct Key;
    std::unique_ptr<Key> key_;
};

}  // namespace update
