#include "settings.h"

#include <cerrno>
#include <cstdlib>

#include "diagnostics.h"
#include "hex.h"

namespace kovra::settings {
namespace {

// A text override is taken as it stands; an empty variable keeps the default.
std::string textSetting(const char* name, const char* builtIn, size_t requiredLength = 0) {
    const char* value = std::getenv(name);
    if (!value || !*value) return builtIn;
    if (requiredLength && std::string(value).size() != requiredLength) {
        checkError(std::string(name) + " has the wrong length; the built-in value is used");
        return builtIn;
    }
    return value;
}

// A key override is written in hex; anything that is not 16 bytes keeps the default.
std::string keySetting(const char* name, const char* builtIn) {
    const char* value = std::getenv(name);
    if (!value || !*value) return builtIn;
    std::string bytes;
    if (!decodeHex(value, bytes) || bytes.size() != 16) {
        checkError(std::string(name) + " is not 32 hex digits; the built-in value is used");
        return builtIn;
    }
    return bytes;
}

// A port override is a decimal number from 1 to 65535; anything else keeps the default.
uint16_t portSetting(const char* name, uint16_t builtIn) {
    const char* value = std::getenv(name);
    if (!value || !*value) return builtIn;
    char* end = nullptr;
    errno = 0;
    const long port = std::strtol(value, &end, 10);
    if (errno != 0 || *end != '\0' || port < 1 || port > 65535) {
        checkError(std::string(name) + " is not a port number; the built-in value is used");
        return builtIn;
    }
    return static_cast<uint16_t>(port);
}

}  // namespace

const std::string& tokenSalt() {
    static const std::string value = textSetting("KOVRA_TOKEN_SALT", "Kv7mQ2pL9xR4tW8z", 16);
    return value;
}

const std::string& passwordStoreKey() {
    static const std::string value = keySetting("KOVRA_STORE_KEY", "KovraPwStore2026");
    return value;
}

const std::string& cipherIV() {
    static const std::string value = keySetting("KOVRA_STORE_IV", "kovra-cfb-iv-16b");
    return value;
}

const std::string& cntvHost() {
    static const std::string value = textSetting("KOVRA_CNTV_HOST", "vdn.live.cntv.cn");
    return value;
}

uint16_t discoveryPort() {
    static const uint16_t value = portSetting("KOVRA_DISCOVERY_PORT", 25278);
    return value;
}

uint64_t thumbnailCacheBytes() {
    static const uint64_t value = [] {
        const uint64_t builtIn = 64;
        const char* text = std::getenv("KOVRA_THUMBNAIL_CACHE_MB");
        if (!text || !*text) return builtIn << 20;
        char* end = nullptr;
        errno = 0;
        const unsigned long long megabytes = std::strtoull(text, &end, 10);
        if (errno != 0 || *end != '\0' || *text == '-' || megabytes > (1u << 20)) {
            checkError("KOVRA_THUMBNAIL_CACHE_MB is not a size in MiB; the built-in value is used");
            return builtIn << 20;
        }
        return uint64_t(megabytes) << 20;
    }();
    return value;
}

const std::string& updateManifestUrl() {
    static const std::string value = textSetting(
        "KOVRA_UPDATE_URL", "https://" KOVRA_PRODUCT_WEB_HOST "/version/kovra/windows/player.json");
    return value;
}

}  // namespace kovra::settings
