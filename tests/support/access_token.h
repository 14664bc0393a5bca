// The access token a media server expects, computed here with OpenSSL on its own
// so that tests can check the player's tokens against it.
#pragma once

#include <string>

namespace kovra::test {

// KOVRA_TOKEN_SALT when it holds 16 characters, else the built-in salt; the
// player reads the same variable with the same default.
std::string defaultTokenSalt();

// URL-safe Base64 with padding of MD5(salt + password): always 24 characters.
std::string accessToken(const std::string& salt, const std::string& password);

}  // namespace kovra::test
