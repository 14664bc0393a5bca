// The per-server passwords: kept in memory, stored enciphered in the database,
// and turned into the access token that every request to a server carries.
// Used only on the GUI thread, inside entry calls.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace kovra {

class PasswordManager {
public:
    // Replaces the server's entry (an empty password is an entry, not a
    // removal) and saves the whole map.
    void SetPasswordForServer(const std::string& serverID, const std::string& password);

    // Base64url (padded) of MD5(tokenSalt + password); "" when no password or
    // an empty one is stored for the server.
    std::string getTokenForServer(const std::string& serverID) const;

    // GET /ping with the server's token: the HTTP status, or -1 when no
    // answer came.
    int32_t CheckServerPassword(const std::string& serverID, const std::string& ipAddress,
                                int32_t port);

    void saveToDB();
    void restoreFromDB();

private:
    friend PasswordManager& GetPasswordManager();
    PasswordManager() = default;

    std::map<std::string, std::string> passwordMap;  // server ID -> password, byte order
};

// The singleton; the first call creates it and restores the map from the database.
PasswordManager& GetPasswordManager();

}  // namespace kovra
