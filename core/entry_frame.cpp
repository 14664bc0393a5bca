#include "entry_frame.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace kovra {

void waitForCoreStart() {
    // call_once makes an early caller wait while another thread prepares.
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

char* resultText(const std::string& text) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer) return nullptr;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

}  // namespace kovra
