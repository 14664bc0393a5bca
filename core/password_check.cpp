/*
 * Runs the password check as a GET of the server's /ping with the token as its only query
 * parameter, and reports the HTTP status or -1.
 */
#include "password_check.h"

#include "diagnostics.h"
#include "password_manager.h"
#include "query_escape.h"
#include "server_address.h"

namespace kovra {

HttpBounds passwordCheckBounds() {
    HttpBounds bounds;
    // 64 << 10 is 65,536 bytes; the other bounds keep HttpBounds' defaults.
    bounds.maxBodyBytes = 64u << 10;
    return bounds;
}

int32_t pingServer(const std::string& token, const std::string& ipAddress, int32_t port,
                   const HttpBounds& bounds) {
    std::optional<std::string> base = serverBaseUrl(ipAddress, port);
    if (!base) {
        writeOutputLine(errorListLine({"unusable server address"}));
        return -1;
    }
    // formEncode escapes the token's Base64 padding: a token ending in "==" goes out ending in
    // "%3D%3D".
    HttpReply reply = httpGet(*base + "/ping?" + formEncode({{"token", token}}), bounds);
    // Only the status counts; a body that stops short after it does not matter.
    if (reply.outcome == HttpOutcome::Failed) {
        writeOutputLine(errorListLine(reply.errors));
        return -1;
    }
    // Every outcome except Failed returns the status unchanged, whether the server accepted the
    // token or refused it.
    return static_cast<int32_t>(reply.status);
}

int32_t PasswordManager::CheckServerPassword(const std::string& serverID,
                                             const std::string& ipAddress, int32_t port) {
    return pingServer(getTokenForServer(serverID), ipAddress, port, passwordCheckBounds());
}

}  // namespace kovra
