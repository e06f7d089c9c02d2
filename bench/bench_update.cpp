// What an update costs besides the network: the Ed25519 check of a whole
// downloaded file (mapped, then verified in one pass), and reading the
// service's answer.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "update/Signature.h"
#include "update/UpdateAnswer.h"

namespace {

// A key pair made here, a file of `bytes` signed with it.
struct Signed {
    // Writes a temporary file of `bytes` bytes and creates a fresh Ed25519 key pair. It signs the
    // whole file content in one call, then loads the base64 form of the raw public key into the
    // key under test. A key that fails to load aborts the run.
    explicit Signed(size_t bytes) {
        char name[] = "/tmp/bench-update-XXXXXX";
        const int fd = mkstemp(name);
        path = name;
        std::string data(bytes, '\0');
        for (size_t i = 0; i < bytes; ++i)
            data[i] = char(i * 131u);
        (void)!write(fd, data.data(), data.size());
        close(fd);
        EVP_PKEY* pkey = nullptr;
        EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(kctx);
        EVP_PKEY_keygen(kctx, &pkey);
        EVP_PKEY_CTX_free(kctx);
        // An Ed25519 signature is 64 bytes and a raw public key is 32 bytes.
        unsigned char sig[64];
        size_t sigLen = sizeof sig;
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        EVP_DigestSignInit(md, nullptr, nullptr, nullptr, pkey);
        EVP_DigestSign(md, sig, &sigLen, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
        EVP_MD_CTX_free(md);
        signature.assign(reinterpret_cast<char*>(sig), sigLen);
        unsigned char raw[32];
        size_t rawLen = sizeof raw;
        EVP_PKEY_get_raw_public_key(pkey, raw, &rawLen);
        EVP_PKEY_free(pkey);
        // Base64 of 32 bytes is 44 characters plus the terminating NUL that EVP_EncodeBlock
        // writes, which fits in 64.
        unsigned char b64[64];
        EVP_EncodeBlock(b64, raw, int(rawLen));
        if (!key.Load(reinterpret_cast<char*>(b64))) std::abort();
    }
    ~Signed() { unlink(path.c_str()); }
    std::string path, signature;
    update::CPublicKey key;
};

void BM_VerifySignedFile(benchmark::State& state) {
    // The argument is in MiB: shifting left by 20 turns 16 into 16777216 bytes.
    const Signed s(size_t(state.range(0)) << 20);
    for (auto _ : state)
        if (!s.key.VerifyFile(s.path, s.signature)) state.SkipWithError("not verified");
    // The bytes processed are the file size times the number of verifications, for a per-second
    // throughput figure.
    state.SetBytesProcessed(int64_t(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_VerifySignedFile)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_ParseAnswer(benchmark::State& state) {
    // The same fixed answer text is parsed on every iteration.
    const std::string text =
        R"({"name":"KB","path":"https://h/fw/kb.run","version":"0108","version_name":"1.8","device_id":2})";
    for (auto _ : state)
        benchmark::DoNotOptimize(update::ParseUpdateAnswer(text));
}
BENCHMARK(BM_ParseAnswer);

}  // namespace
