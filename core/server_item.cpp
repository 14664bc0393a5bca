/*
 * Parses server records from JSON through parser events rather than a parsed tree, and writes them
 * back as ordered JSON. RecordReader counts open objects and arrays to know whether an event is
 * the list, a record or a field value. matchField maps a key to a field, and value() decides for
 * each event whether to skip it, store it or fail. runReader drives the parse and turns any
 * failure into text. readServerItem works on a copy so a failed read leaves the caller's record as
 * it was, and readServerItemArray hands over the list only after a whole successful parse.
 */
#include "server_item.h"

#include <array>
#include <limits>
#include <type_traits>

#include "ascii_text.h"
#include "json_error_text.h"

namespace kovra {
namespace {

using json = nlohmann::json;

// Field::None stands for an unknown key, or no key yet in the current object, and its values are
// skipped.
enum class Field { None, ServerID, DisplayName, SystemType, ServerIP, ServerPort, Life };

struct FieldName {
    const char* key;
    Field field;
};

// These spellings are what exact matching compares against, and the name quoted in error messages
// through currentKey.
constexpr std::array<FieldName, 6> fieldNames{{{"id", Field::ServerID},
                                               {"displayName", Field::DisplayName},
                                               {"systemType", Field::SystemType},
                                               {"ip", Field::ServerIP},
                                               {"port", Field::ServerPort},
                                               {"Life", Field::Life}}};

// The exact name first, then the same name in any letter case.
const FieldName* matchField(std::string_view key) {
    for (const FieldName& name : fieldNames)
        if (key == name.key) return &name;
    // Only reached without an exact match, so "IP" maps to Field::ServerIP, while "ip" is settled
    // by the first loop.
    for (const FieldName& name : fieldNames)
        if (equalsIgnoringAsciiCase(key, name.key)) return &name;
    return nullptr;
}

// textOf returns ServerIP for any field it does not name, so this test and textOf's cases must
// stay in step.
bool isTextField(Field field) {
    return field == Field::ServerID || field == Field::DisplayName || field == Field::SystemType ||
           field == Field::ServerIP;
}

// Reads records straight from the parser's events, keys in document order
// (so of "id" and "ID" the later one wins) and values type-checked as they
// come. Depth counts the open objects and arrays.
class RecordReader final : public nlohmann::json_sax<json> {
public:
    // One record over `single`, or (when `single` is null) an array of them.
    explicit RecordReader(ServerItemStruct* single) : single(single), recordDepth(single ? 0 : 1) {}

    // Set by fail(), by parse_error, or by runReader from a thrown exception; empty when the parse
    // stopped without a stated reason.
    std::string error;
    // Engaged only by the top-level start_array. It stays empty when the top value is null, which
    // is how "no list" is told apart from "[]".
    std::optional<std::vector<ServerItemStruct>> records;  // array form only

    bool null() override { return value(nullptr, nullptr); }
    bool boolean(bool) override { return value("a boolean", nullptr); }
    bool number_integer(number_integer_t number) override { return integer(number); }
    // Values above INT32_MAX are refused here; smaller ones go through integer() like signed
    // numbers.
    bool number_unsigned(number_unsigned_t number) override {
        return number > static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max())
                   ? value("a number outside 32 bits", nullptr)
                   : integer(static_cast<number_integer_t>(number));
    }
    bool number_float(number_float_t, const string_t&) override {
        return value("a number with a fraction or exponent", nullptr);
    }
    bool string(string_t& text) override {
        // The text is moved out of the parser into the record only for the four text fields; a
        // string for "port" or "Life" fails.
        return value("a string", [&text](ServerItemStruct& record, Field field) {
            if (!isTextField(field)) return false;
            textOf(record, field) = std::move(text);
            return true;
        });
    }
    bool binary(binary_t&) override { return value("a binary value", nullptr); }

    bool start_object(std::size_t) override {
        // For a single record recordDepth is 0, so the top object is the record. For an array it
        // is 1, and each element object appends a new record.
        if (depth == recordDepth) {
            if (!single) records->emplace_back();
        } else if (!value("an object", nullptr)) {
            return false;
        }
        ++depth;
        // Cleared so that no field from before carries over into the new object.
        currentField = Field::None;
        return true;
    }
    bool key(string_t& name) override {
        // Only keys directly inside a record are matched. Keys of nested objects leave
        // currentField unchanged, and their values are skipped by depth.
        if (depth == recordDepth + 1) {
            const FieldName* match = matchField(name);
            currentField = match ? match->field : Field::None;
            currentKey = match ? match->key : "";
        }
        return true;
    }
    bool end_object() override {
        --depth;
        return true;
    }
    bool start_array(std::size_t) override {
        // Only the outermost array of the list form opens the list; any other array is a value and
        // is checked by value().
        if (!single && depth == 0) {
            records.emplace();
        } else if (!value("an array", nullptr)) {
            return false;
        }
        ++depth;
        return true;
    }
    bool end_array() override {
        --depth;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception&) override {
        error = jsonSyntaxErrorText(position);
        return false;
    }

private:
    // One value event; `kind` is null for the JSON null. `apply` stores a
    // value into a field and says whether the field takes that type.
    template <typename Apply>
    bool value(const char* kind, Apply apply) {
        // Only the list form's top value lands here: null leaves records empty (no list), and any
        // other scalar fails.
        if (depth < recordDepth) {  // the array itself, or null for no list
            if (!kind) return true;
            return fail(std::string("cannot read ") + kind + " as a list of server records");
        }
        // For example, [null, {"port": 80}] yields two records, the first all zeros and empty
        // texts, the second with port 80.
        if (depth == recordDepth) {  // where a record stands: null is an untouched record
            if (kind) return fail(std::string("cannot read ") + kind + " as a server record");
            if (!single) records->emplace_back();
            return true;
        }
        // Values inside nested containers and values of unknown keys are skipped without a type
        // check.
        if (depth > recordDepth + 1 || currentField == Field::None) return true;  // ignored
        if (!kind) return true;  // keeps the field as it was
        // With a null apply (booleans, floats, binaries, containers) no field fits, so the event
        // falls through to the failure.
        if constexpr (!std::is_same_v<Apply, std::nullptr_t>) {
            if (apply(current(), currentField)) return true;
        }
        return fail(std::string("cannot read ") + kind + " into \"" + currentKey + "\"");
    }

    bool integer(number_integer_t number) {
        if (number < std::numeric_limits<int32_t>::min() ||
            number > std::numeric_limits<int32_t>::max())
            return value("a number outside 32 bits", nullptr);
        return value("a number", [number](ServerItemStruct& record, Field field) {
            if (field == Field::ServerPort) {
                record.ServerPort = static_cast<int32_t>(number);
            } else if (field == Field::Life) {
                record.Life = static_cast<int32_t>(number);
            } else {
                return false;
            }
            return true;
        });
    }

    // In list form, back() is the record opened last; it exists because value() only gets here at
    // a depth inside a record.
    ServerItemStruct& current() { return single ? *single : records->back(); }

    static std::string& textOf(ServerItemStruct& record, Field field) {
        switch (field) {
            case Field::ServerID:
                return record.ServerID;
            case Field::DisplayName:
                return record.DisplayName;
            case Field::SystemType:
                return record.SystemType;
            default:
                return record.ServerIP;
        }
    }

    bool fail(std::string reason) {
        error = std::move(reason);
        return false;
    }

    ServerItemStruct* single;
    const int recordDepth;  // depth at which a record's object opens
    int depth = 0;
    Field currentField = Field::None;
    const char* currentKey = "";
};

// sax_parse runs in its default strict mode, so text after the value is a parse error. It can
// throw as well as return false, and both paths end with a reason in `error`.
bool runReader(std::string_view text, RecordReader& reader, std::string& error) {
    bool read = false;
    try {
        read = json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const json::exception& e) {
        reader.error = jsonErrorText(e);
    }
    if (read) return true;
    error = reader.error.empty() ? "unreadable server record" : reader.error;
    return false;
}

}  // namespace

bool readServerItem(std::string_view text, ServerItemStruct& record, std::string& error) {
    // Parsing into a copy means fields already set before a failure are dropped with the copy.
    ServerItemStruct working = record;
    RecordReader reader(&working);
    if (!runReader(text, reader, error)) return false;
    record = std::move(working);
    return true;
}

bool readServerItemArray(std::string_view text,
                         std::optional<std::vector<ServerItemStruct>>& records,
                         std::string& error) {
    RecordReader reader(nullptr);
    if (!runReader(text, reader, error)) return false;
    // Moved in only after success; a top-level null moves in an empty optional.
    records = std::move(reader.records);
    return true;
}

// ordered_json keeps insertion order, so the keys come out in the order they are set below.
nlohmann::ordered_json serverItemJson(const ServerItemStruct& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = record.ServerID;
    object["displayName"] = record.DisplayName;
    object["systemType"] = record.SystemType;
    object["ip"] = record.ServerIP;
    object["port"] = record.ServerPort;
    object["Life"] = record.Life;
    return object;
}

}  // namespace kovra
