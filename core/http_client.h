// GET requests to media servers and to the live service, on libcurl.
//
// Every request uses a new handle and a new connection, no proxy (curl would
// otherwise follow http_proxy) and no headers of the core's own. Redirects are
// followed here, hop by hop, so that every hop gets the same bounds.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace kovra {

struct HttpBounds {
    // Per hop: setting up the connection, name resolution included.
    std::chrono::milliseconds connect{10000};
    // Per hop, from the connection on: request, status, headers and whole
    // body. Zero leaves the exchange bounded by `overall` alone.
    std::chrono::milliseconds exchange{10000};
    // The whole request, every hop included, so the caller is never blocked longer.
    std::chrono::milliseconds overall{30000};
    int maxRedirects = 10;
    // A longer body fails the request like a broken exchange.
    std::size_t maxBodyBytes = 16u << 20;
};

enum class HttpOutcome {
    Complete,    // status, headers and the whole body arrived
    BodyBroken,  // status and headers arrived, the body stopped short
    Failed,      // no usable answer: unusable address, no connection, broken
                 // before the headers ended, redirect loop or oversized body
};

struct HttpReply {
    HttpOutcome outcome = HttpOutcome::Failed;
    long status = 0;   // of the last answer; 0 when Failed
    std::string body;  // of the last answer, as far as it arrived
    // Texts of what went wrong. They never hold the address (which can
    // carry a token), so they may be logged.
    std::vector<std::string> errors;
};

HttpReply httpGet(const std::string& url, const HttpBounds& bounds);

// The errors separated by blanks.
std::string joinedErrors(const std::vector<std::string>& errors);

// "[" + joinedErrors(errors) + "]", the form of the core's request failure
// lines.
std::string errorListLine(const std::vector<std::string>& errors);

}  // namespace kovra
