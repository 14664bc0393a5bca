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

// A whole decimal number from `lowest` to `highest`; anything else keeps the
// default and says so, naming what the number should be.
long long numberSetting(const char* name, long long builtIn, long long lowest, long long highest,
                        const char* what) {
    const char* value = std::getenv(name);
    if (!value || !*value) return builtIn;
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(value, &end, 10);
    if (errno != 0 || *end != '\0' || number < lowest || number > highest) {
        checkError(std::string(name) + " is not " + what + "; the built-in value is used");
        return builtIn;
    }
    return number;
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
    static const uint16_t value = static_cast<uint16_t>(
        numberSetting("KOVRA_DISCOVERY_PORT", 25278, 1, 65535, "a port number"));
    return value;
}

uint64_t thumbnailCacheBytes() {
    static const uint64_t value =
        uint64_t(numberSetting("KOVRA_THUMBNAIL_CACHE_MB", 64, 0, 1 << 20, "a size in MiB")) << 20;
    return value;
}

const std::string& updateManifestUrl() {
    static const std::string value = textSetting(
        "KOVRA_UPDATE_URL", "https://" KOVRA_PRODUCT_WEB_HOST "/version/kovra/windows/player.json");
    return value;
}

}  // namespace kovra::settings
