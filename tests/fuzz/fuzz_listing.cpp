// A folder listing reply: the strict reader, then the list written as the
// scene receives it.
#include <string_view>

#include "file_info.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<kovra::FileInfoStruct>> entries = kovra::readFileEntries(body);
    if (!entries) return 0;
    kovra::FileInfoStructList list;
    for (kovra::FileInfoStruct& entry : *entries) list.append(std::move(entry));
    const std::string json = list.GetJson();
    // A list that could be written reads back to the same entries.
    if (!json.empty() && list.data) {
        std::optional<std::vector<kovra::FileInfoStruct>> again = kovra::readFileEntries(json);
        KOVRA_FUZZ_CHECK(again && *again == *list.data);
    }
    return 0;
}
