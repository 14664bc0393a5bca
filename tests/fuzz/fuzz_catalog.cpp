// The catalogue decipher on any text: Base64 first, then AES-CFB, which keeps
// the length and is undone by the encipher.
#include <string>

#include "base64.h"
#include "catalog_cipher.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = encrypt::DecryptFromBase64(text);
    const std::string plain = encrypt::DecryptData(bytes);
    KOVRA_FUZZ_CHECK(plain.size() == bytes.size());
    KOVRA_FUZZ_CHECK(encrypt::EncryptData(plain) == bytes);
    KOVRA_FUZZ_CHECK(encrypt::DecryptData(encrypt::EncryptData(text)) == text);
    return 0;
}
