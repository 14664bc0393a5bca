// The server record: read from announcements and from the database, written
// into the server lists that the scene receives and the database keeps.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovra {

struct ServerItemStruct {
    std::string ServerID;     // "id"; "" for servers without one and for manual ones
    std::string DisplayName;  // "displayName"
    std::string SystemType;   // "systemType": "osx", "windows", "linux", ...
    std::string ServerIP;     // "ip": where the server's HTTP interface is reached
    int32_t ServerPort = 0;   // "port"
    int32_t Life = 0;         // "Life": age counter of a discovered server

    bool operator==(const ServerItemStruct& other) const {
        return ServerID == other.ServerID && DisplayName == other.DisplayName &&
               SystemType == other.SystemType && ServerIP == other.ServerIP &&
               ServerPort == other.ServerPort && Life == other.Life;
    }
};

// Reads one JSON object (or the literal null, which changes nothing) over
// `record`. Keys match their field exactly or else regardless of ASCII case;
// unknown keys are ignored; an absent or null key leaves its field as it was.
// A value of the wrong type (a string "port", a fraction, a number outside 32
// bits, an object for a text), anything but white space after the value, or
// text that is no JSON fails the whole read: false, `record` untouched, and
// the reason in `error`.
bool readServerItem(std::string_view text, ServerItemStruct& record, std::string& error);

// Reads a JSON array of records (each an object or null, read over a record of
// zeros and empty texts). The literal null gives no list (never filled), "[]"
// an empty one. False with `error` on any fault, leaving `records` untouched.
bool readServerItemArray(std::string_view text,
                         std::optional<std::vector<ServerItemStruct>>& records, std::string& error);

// The written form: exactly the six keys, in declared order.
nlohmann::ordered_json serverItemJson(const ServerItemStruct& record);

}  // namespace kovra
