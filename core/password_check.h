// The password check: GET /ping with the server's access token.
#pragma once

#include <cstdint>
#include <string>

#include "http_client.h"

namespace kovra {

// The bounds of the check, the same as a listing's; a /ping body longer than
// 64 KiB fails the request.
HttpBounds passwordCheckBounds();

// GET http://ipAddress:port/ping?token=<token>: the status of the server's
// answer, or -1 (after one line of errors on standard output) when none came
// or the address is unusable. What PasswordManager::CheckServerPassword runs.
int32_t pingServer(const std::string& token, const std::string& ipAddress, int32_t port,
                   const HttpBounds& bounds);

}  // namespace kovra
