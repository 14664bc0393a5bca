/*
 * Encodes and decodes RFC 4648 Base64 in either alphabet. The two alphabets differ only in their
 * last two characters. Decoding looks each character up in a 256-entry reverse table built from
 * the same alphabet string, so the encoder and decoder agree.
 */
#include "base64.h"

#include <array>

namespace encrypt {
namespace {

const char* alphabetChars(Base64Alphabet alphabet) {
    return alphabet == Base64Alphabet::Standard
               ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
               : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// Any byte outside the alphabet maps to -1, which base64Decode refuses. '=' is not in the table,
// so padding is handled apart.
std::array<int, 256> decodeTable(Base64Alphabet alphabet) {
    std::array<int, 256> table;
    table.fill(-1);
    const char* chars = alphabetChars(alphabet);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(chars[i])] = i;
    return table;
}

}  // namespace

std::string base64Encode(std::string_view bytes, Base64Alphabet alphabet) {
    const char* chars = alphabetChars(alphabet);
    std::string text;
    // Each started group of 3 bytes gives 4 characters: 5 bytes reserve (5+2)/3*4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t left = bytes.size() - i;
        // Packs up to three bytes into 24 bits, high byte first. Missing bytes stay zero and their
        // places become '=': the single byte 'M' (0x4D) gives "TQ==".
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        text.push_back(chars[(group >> 18) & 63]);
        text.push_back(chars[(group >> 12) & 63]);
        text.push_back(left > 1 ? chars[(group >> 6) & 63] : '=');
        text.push_back(left > 2 ? chars[group & 63] : '=');
    }
    return text;
}

std::optional<std::string> base64Decode(std::string_view text, Base64Alphabet alphabet) {
    // Both tables are built once, on the first decode.
    static const std::array<int, 256> standard = decodeTable(Base64Alphabet::Standard);
    static const std::array<int, 256> urlSafe = decodeTable(Base64Alphabet::UrlSafe);
    const std::array<int, 256>& table = alphabet == Base64Alphabet::Standard ? standard : urlSafe;

    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // The length is already a multiple of 4, so a non-empty text has at least four characters and
    // text[size-2] is in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool lastGroup = i + 4 == text.size();
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int value = 0;
            // Padding counts only the trailing '=' characters, so "A===" has padding 2 and its '='
            // in the second place is refused.
            if (c == '=') {
                // Padding only at the very end: the last one or two places.
                if (!lastGroup || j < 4 - padding) return std::nullopt;
            } else {
                value = table[static_cast<unsigned char>(c)];
                if (value < 0) return std::nullopt;
            }
            // A '=' adds zero bits; the bytes they would fill are not emitted below.
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        // The last group drops one byte per '=': "TQ==" keeps one byte and "TWE=" keeps two.
        bytes.push_back(static_cast<char>((group >> 16) & 0xFF));
        if (!lastGroup || padding < 2) bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        if (!lastGroup || padding < 1) bytes.push_back(static_cast<char>(group & 0xFF));
    }
    return bytes;
}

}  // namespace encrypt
