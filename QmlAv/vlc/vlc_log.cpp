#include "vlc_log.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vlc {
namespace {

// Where a quoted or written address ends in a log line.
bool ends_address(char c) {
    return c == '\0' || c == '\'' || c == '"' || c == '`' || c == ' ' || c == '\t' || c == '\n' ||
           c == '\r' || c == '<' || c == '>';
}

bool ends_parameter(char c) { return ends_address(c) || c == '&' || c == '#' || c == ';'; }

bool ends_authority(char c) { return ends_address(c) || c == '/' || c == '?' || c == '#'; }

bool is_token_key_at(const std::string& text, std::size_t at) {
    static const char key[] = "token=";
    if (text.size() - at < sizeof key - 1) return false;
    for (std::size_t i = 0; i + 1 < sizeof key; ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != key[i]) return false;
    }
    // A parameter name starts the query, follows a separator, or stands alone.
    return at == 0 || text[at - 1] == '?' || text[at - 1] == '&' || text[at - 1] == ';' ||
           ends_address(text[at - 1]);
}

std::string redact_tokens(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (is_token_key_at(text, i)) {
            out.append(text, i, 6);
            out += "***";
            i += 6;
            while (i < text.size() && !ends_parameter(text[i])) ++i;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string redact_user_info(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    for (;;) {
        const std::size_t scheme_end = text.find("://", i);
        if (scheme_end == std::string::npos) break;
        const std::size_t start = scheme_end + 3;
        std::size_t end = start;
        while (end < text.size() && !ends_authority(text[end])) ++end;
        const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
        out.append(text, i, start - i);
        if (at != std::string::npos && at >= start && at < end) {
            out += "***";
            out.append(text, at, end - at);
        } else {
            out.append(text, start, end - start);
        }
        i = end;
    }
    out.append(text, i, std::string::npos);
    return out;
}

std::string format_message(const char* format, va_list arguments) {
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

const char* level_name(int level) {
    switch (level) {
        case LIBVLC_ERROR:
            return "error";
        case LIBVLC_WARNING:
            return "warning";
        case LIBVLC_NOTICE:
            return "info";
        default:
            return "debug";
    }
}

void write_line(void* data, int level, const libvlc_log_t* context, const char* format,
                va_list arguments) {
    const bool verbose = data != nullptr;
    if (!verbose && level < LIBVLC_ERROR) return;
    const char* module = nullptr;
    const char* file = nullptr;
    unsigned source_line = 0;
    libvlc_log_get_context(context, &module, &file, &source_line);
    const char* object_type = nullptr;
    const char* header = nullptr;
    uintptr_t object_id = 0;
    libvlc_log_get_object(context, &object_type, &header, &object_id);
    // libVLC's own form: "[object] module type level: text".
    char object[2 + 2 * sizeof object_id + 1];
    std::snprintf(object, sizeof object, "%0*" PRIxPTR, static_cast<int>(2 * sizeof object_id),
                  object_id);
    std::string line = "[" + std::string(object) + "] ";
    if (module) line += std::string(module) + " ";
    if (object_type) line += std::string(object_type) + " ";
    line += std::string(level_name(level)) + ": ";
    line += redact_address_secrets(format_message(format, arguments));
    line.push_back('\n');
    // One write per line, so lines of libVLC's threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string redact_address_secrets(const std::string& text) {
    return redact_user_info(redact_tokens(text));
}

void install_redacting_log(libvlc_instance_t* instance, bool verbose) {
    if (!instance) return;
    // The data pointer carries only the verbosity: no object to outlive.
    static int verbose_marker = 0;
    libvlc_log_set(instance, write_line, verbose ? &verbose_marker : nullptr);
}

}  // namespace vlc
