// Escaping of the texts that go into the addresses the core requests or hands
// to the player. Each function takes raw bytes (UTF-8 included) and returns
// plain ASCII.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovra {

// Form escaping of a query value: letters, digits and "-_.~" stay, a blank
// becomes "+", every other byte becomes "%XX" (upper-case hex). This is what
// the media servers decode; curl_easy_escape writes a blank as %20.
std::string queryEscape(std::string_view value);

// "key=value&key=value" with the parameters sorted by key and both sides
// escaped by queryEscape.
std::string formEncode(std::vector<std::pair<std::string, std::string>> parameters);

// Escapes only the bytes that can never stand raw in a URL path: controls,
// blank, non-ASCII and % ? # [ ] " < > \ ^ ` { | }. A text made of URL-safe
// characters comes back byte-identical.
std::string pathSegmentEscape(std::string_view segment);

// Escapes every byte except letters, digits and "-_.~" as "%XX".
std::string unreservedEscape(std::string_view value);

}  // namespace kovra
