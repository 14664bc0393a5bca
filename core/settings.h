// Values the core needs but does not fix itself: the token salt shared with the
// media servers, the password store's key and IV, and the live service's host.
// Each has a built-in default and an environment override (read once, at first
// use). None of them is ever written to a log.
#pragma once

#include <cstdint>
#include <string>

namespace kovra::settings {

// KOVRA_TOKEN_SALT: 16 characters put before a password when its token is made.
const std::string& tokenSalt();

// KOVRA_STORE_KEY (32 hex digits): the 16-byte AES-128 key of the password store.
const std::string& passwordStoreKey();

// KOVRA_STORE_IV (32 hex digits): the 16-byte CFB initialisation vector.
const std::string& cipherIV();

// KOVRA_CNTV_HOST: the live service's host, optionally "host:port".
const std::string& cntvHost();

// KOVRA_DISCOVERY_PORT: the UDP port the servers announce themselves to.
uint16_t discoveryPort();

// KOVRA_THUMBNAIL_CACHE_MB: the most the disk cache of thumbnails in the
// temporary "thumbnail" folder may hold, in MiB; 0 keeps no cache.
uint64_t thumbnailCacheBytes();

// KOVRA_UPDATE_URL: the update manifest's full address, used as given. The
// default is https on the product's web host (a build setting).
const std::string& updateManifestUrl();

}  // namespace kovra::settings
