// Base64 in both alphabets: the strict decoder on any text, and encoding
// followed by decoding gives the bytes back.
#include <string_view>

#include "base64.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (encrypt::Base64Alphabet alphabet :
         {encrypt::Base64Alphabet::Standard, encrypt::Base64Alphabet::UrlSafe}) {
        std::optional<std::string> decoded = encrypt::base64Decode(bytes, alphabet);
        if (decoded) KOVRA_FUZZ_CHECK(decoded->size() <= size / 4 * 3);
        const std::string text = encrypt::base64Encode(bytes, alphabet);
        KOVRA_FUZZ_CHECK(text.size() % 4 == 0);
        std::optional<std::string> back = encrypt::base64Decode(text, alphabet);
        KOVRA_FUZZ_CHECK(back && *back == bytes);
    }
    return 0;
}
