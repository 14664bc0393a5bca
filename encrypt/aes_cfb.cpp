/*
 * Wraps OpenSSL's EVP cipher interface for AES in CFB-128 mode. Both public functions call one
 * shared routine that differs only in its direction flag, so encryption and decryption choose the
 * key size, check the IV and run the same steps.
 */
#include "aes_cfb.h"

#include <openssl/evp.h>

#include <memory>

namespace encrypt {
namespace {

std::optional<std::string> aesCfb(const std::string& key, const std::string& iv,
                                  const std::string& input, bool encrypting) {
    // The key length alone picks AES-128 or AES-256. Any other length, or an IV that is not 16
    // bytes, gives std::nullopt before a context is made.
    const EVP_CIPHER* cipher = nullptr;
    if (key.size() == 16) cipher = EVP_aes_128_cfb128();
    if (key.size() == 32) cipher = EVP_aes_256_cfb128();
    if (!cipher || iv.size() != 16) return std::nullopt;

    // The unique_ptr frees the context on every return path, each early std::nullopt included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    // The last argument sets the direction: 1 enciphers, 0 deciphers.
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, keyBytes, ivBytes, encrypting ? 1 : 0) !=
        1)
        return std::nullopt;

    // CFB output is exactly as long as its input, so 5 bytes in need a 5-byte buffer.
    std::string output(input.size(), '\0');
    int written = 0, finalWritten = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    // Empty input skips the update but still runs the final call, so it gives an empty string, not
    // std::nullopt.
    if (!input.empty() && EVP_CipherUpdate(context.get(), out, &written,
                                           reinterpret_cast<const unsigned char*>(input.data()),
                                           static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // CFB is a stream mode: nothing is held back, so the final call adds nothing.
    if (EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) return std::nullopt;
    // Keeps only what OpenSSL reports as written.
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}

}  // namespace

std::optional<std::string> aesCfbEncrypt(const std::string& key, const std::string& iv,
                                         const std::string& plain) {
    return aesCfb(key, iv, plain, true);
}

std::optional<std::string> aesCfbDecrypt(const std::string& key, const std::string& iv,
                                         const std::string& cipher) {
    return aesCfb(key, iv, cipher, false);
}

}  // namespace encrypt
