// The two bits of a request the media server reads by hand: query values from
// the raw target (cpp-httplib's parser drops the "=" padding of an unescaped
// token) and a Range header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kovra::test {

// Value of `key` in the query of `target`: pairs split at "&", each at its first
// "=", then percent-decoded with "+" as a blank. nullopt when the key is absent.
std::optional<std::string> queryValue(const std::string& target, const std::string& key);

struct ByteRange {
    enum Kind { Whole, Partial, Unsatisfiable } kind = Whole;
    uint64_t first = 0;  // inclusive, when kind is Partial
    uint64_t last = 0;
};

// A single "bytes=" range of a body of `size` bytes. Headers that are invalid or
// ask for several ranges are ignored (Whole), as a server may do.
ByteRange parseByteRange(const std::string& header, uint64_t size);

}  // namespace kovra::test
