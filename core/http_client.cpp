/*
 * Performs a bounded GET with libcurl and follows redirects itself. httpGet loops over hops; each
 * hop gets a fresh handle from performHop and a Hop record, which curl's callbacks fill through
 * their user-data pointers. The body callback enforces the size cap, the header callback notes
 * when the final headers end, and the connect and progress callbacks together time the exchange
 * from the connection on. After each hop, httpGet turns curl's code and those flags into a
 * Complete, BodyBroken or Failed reply. It follows a redirect only while time and the redirect
 * count allow.
 */
#include "http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace kovra {
namespace {

using Clock = std::chrono::steady_clock;

// What one hop's callbacks share with the request loop.
struct Hop {
    // Set only while performHop runs, so that onHeader can read the status code.
    CURL* handle = nullptr;
    std::size_t maxBodyBytes = 0;
    std::chrono::milliseconds exchange{0};
    std::string body;
    bool connected = false;
    Clock::time_point connectedAt;
    bool headersDone = false;
    bool oversized = false;
    bool unstored = false;  // the body could not be kept
    bool exchangeExpired = false;
};

// No exception may cross curl's C frames: a body that cannot be stored
// (no memory) stops this transfer only.
size_t onBody(char* data, size_t size, size_t count, void* userdata) noexcept {
    auto* hop = static_cast<Hop*>(userdata);
    size_t bytes = size * count;
    // With a cap of 100, 90 bytes stored and a 20-byte chunk, 110 exceeds the cap. The transfer
    // stops, and the oversized flag later makes the request Failed.
    if (hop->body.size() + bytes > hop->maxBodyBytes) {
        hop->oversized = true;
        return 0;  // anything but `bytes` makes curl stop with a write error
    }
    try {
        hop->body.append(data, bytes);
    } catch (...) {
        hop->unstored = true;
        return 0;
    }
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* userdata) noexcept {
    auto* hop = static_cast<Hop*>(userdata);
    size_t bytes = size * count;
    // curl hands each header line over separately, and the blank line ends one block of headers.
    bool blankLine =
        (bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n');
    if (blankLine) {
        long status = 0;
        curl_easy_getinfo(hop->handle, CURLINFO_RESPONSE_CODE, &status);
        // An interim 1xx answer is followed by the real one.
        if (status >= 200) hop->headersDone = true;
    }
    return bytes;
}

// curl calls this once the connection is up and before the request is sent, so the exchange clock
// starts here.
int onConnected(void* userdata, char*, char*, int, int) noexcept {
    auto* hop = static_cast<Hop*>(userdata);
    hop->connected = true;
    hop->connectedAt = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// curl calls this often while data flows and about once a second while idle.
int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto* hop = static_cast<Hop*>(userdata);
    // Before the connection the connect timeout applies instead. Returning nonzero makes curl
    // abort the transfer with an error.
    if (hop->exchange.count() > 0 && hop->connected &&
        Clock::now() - hop->connectedAt >= hop->exchange) {
        hop->exchangeExpired = true;
        return 1;
    }
    return 0;
}

// Other 3xx answers, such as 304, are returned to the caller as they are.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct HopResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string location;
};

HopResult performHop(const std::string& url, Hop& hop, std::chrono::milliseconds connectBound,
                     std::chrono::milliseconds totalBound) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    HopResult result;
    if (!handle) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    CURL* h = handle.get();
    hop.handle = h;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A bound of 0 would mean curl's default or no limit at all, so zero or less becomes 1 ms.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, connectBound.count())));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, totalBound.count())));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &hop);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &hop);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &hop);
    // Without this, curl never calls onProgress and the exchange bound goes unchecked.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    result.code = curl_easy_perform(h);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    char* location = nullptr;
    // With following turned off, curl still reports here where the redirect points.
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        result.location = location;
    hop.handle = nullptr;
    return result;
}

// Our own texts: curl's error buffer can quote the address, which may carry a token.
std::string hopErrorText(const Hop& hop, CURLcode code, const HttpBounds& bounds) {
    // Oversized and unstored bodies also show up as curl write errors, so the flags are checked
    // before curl's own text.
    if (hop.oversized)
        return "reply body larger than " + std::to_string(bounds.maxBodyBytes) + " bytes";
    if (hop.exchangeExpired) return "no complete reply within the time limit";
    if (hop.unstored) return "reply body could not be stored";
    return curl_easy_strerror(code);
}

}  // namespace

HttpReply httpGet(const std::string& url, const HttpBounds& bounds) {
    HttpReply reply;
    const Clock::time_point start = Clock::now();
    std::string target = url;

    for (int redirects = 0;; ++redirects) {
        // With the default bounds the first hop gets min(30000, 20000) = 20000 ms. If that hop
        // redirects after 12000 ms, the next hop gets 18000 ms in total and a 10000 ms connect
        // bound.
        auto left = bounds.overall -
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (left.count() <= 0) {
            reply = HttpReply{};
            reply.errors.push_back("no reply within the time limit");
            return reply;
        }
        auto hopTotal = left;
        if (bounds.exchange.count() > 0)
            hopTotal = std::min(left, bounds.connect + bounds.exchange);

        Hop hop;
        hop.maxBodyBytes = bounds.maxBodyBytes;
        hop.exchange = bounds.exchange;
        HopResult result = performHop(target, hop, std::min(bounds.connect, left), hopTotal);

        reply = HttpReply{};
        // A failure before the final headers, or a cap or storage failure at any point, gives
        // Failed with no status or body.
        if (result.code != CURLE_OK && (!hop.headersDone || hop.oversized || hop.unstored)) {
            reply.errors.push_back(hopErrorText(hop, result.code, bounds));
            return reply;
        }
        reply.status = result.status;
        reply.body = std::move(hop.body);
        reply.outcome = HttpOutcome::Complete;
        if (result.code != CURLE_OK) {
            reply.outcome = HttpOutcome::BodyBroken;
            reply.errors.push_back(hopErrorText(hop, result.code, bounds));
        }

        // A redirect status without a Location is returned as an ordinary reply.
        if (!isRedirect(result.status) || result.location.empty()) return reply;
        // The count covers redirects already followed: with 10, the eleventh redirect answer fails
        // the request, and with 0 the first one does.
        if (redirects == bounds.maxRedirects) {
            reply = HttpReply{};
            reply.errors.push_back("stopped after " + std::to_string(bounds.maxRedirects) +
                                   " redirects");
            return reply;
        }
        target = result.location;
    }
}

// An empty list gives "", which errorListLine writes as "[]".
std::string joinedErrors(const std::vector<std::string>& errors) {
    std::string line;
    for (size_t i = 0; i < errors.size(); ++i) {
        if (i) line.push_back(' ');
        line += errors[i];
    }
    return line;
}

std::string errorListLine(const std::vector<std::string>& errors) {
    return "[" + joinedErrors(errors) + "]";
}

}  // namespace kovra
