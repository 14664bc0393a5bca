// The address checks and the escaping: a server address never changes the
// host or path of what is asked, escaped texts are plain URL-safe ASCII, and
// masking libVLC's lines is stable.
#include <cstring>
#include <string>

#include "announcement_checks.h"
#include "fuzz_target.h"
#include "query_escape.h"
#include "server_address.h"
#include "vlc_log.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::strchr("-_.~", c) != nullptr;
}

bool isHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Unreserved characters and "%XX" escapes only, plus `extra`.
bool isEscapedText(const std::string& text, const char* extra) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            // A '%' needs two more characters: at i = size - 3 it passes, and at size - 2 or later
            // it fails.
            if (i + 2 >= text.size()) return false;
            if (!isHex(static_cast<unsigned char>(text[i + 1])) ||
                !isHex(static_cast<unsigned char>(text[i + 2])))
                return false;
            i += 2;
        } else if (!isUnreserved(c) && (c == 0 || !std::strchr(extra, c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (kovra::isAcceptableServerHost(text)) {
        // The explicit length 7 puts the NUL byte in the set; without it the string would end
        // before the NUL.
        KOVRA_FUZZ_CHECK(!text.empty() &&
                         text.find_first_of(std::string("/?#@: \0", 7)) == std::string::npos);
        KOVRA_FUZZ_CHECK(kovra::serverBaseUrl(text, 80).has_value());
    }
    if (std::optional<std::string> base = kovra::serverBaseUrl(text, 8080)) {
        const std::string authority = base->substr(7);
        KOVRA_FUZZ_CHECK(base->rfind("http://", 0) == 0);
        KOVRA_FUZZ_CHECK(authority.find_first_of("/?#@ ") == std::string::npos);
    }

    KOVRA_FUZZ_CHECK(isEscapedText(kovra::unreservedEscape(text), ""));
    KOVRA_FUZZ_CHECK(isEscapedText(kovra::queryEscape(text), "+"));
    const std::string segment = kovra::pathSegmentEscape(text);
    KOVRA_FUZZ_CHECK(segment.find_first_of(std::string("?#\0 ", 4)) == std::string::npos);

    const std::string masked = vlc::redact_address_secrets(text);
    KOVRA_FUZZ_CHECK(vlc::redact_address_secrets(masked) == masked);
    return 0;
}
