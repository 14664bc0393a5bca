// The live-channel catalogue the program carries: enciphered at build time
// from channel_catalog.json, deciphered on every request.
#pragma once

#include <string>

namespace cntv {

// Standard Base64 of the AES-256-CFB enciphered catalogue text (generated).
extern const char* const embeddedChannelCatalog;

// The catalogue as JSON text: {"categories":[{"channelID":"yangshi",
// "streams":[{"displayName":...,"channelID":...}, ...]}, ...]}. The argument
// is not used. Nothing is cached: every call deciphers the constant again.
std::string GetCNTV(const std::string& unused);

}  // namespace cntv
