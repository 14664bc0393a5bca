/*
 * Reads and writes JSON listings of folder entries. Reading streams the reply through a SAX
 * handler that works as a state machine (Top, Array, Entry, Value, Done). It fills one entry at a
 * time and refuses anything out of shape, so no document tree is ever built. Writing serialises
 * each entry as its own small ordered object and joins the texts. Values of unknown members are
 * skipped by counting nesting depth rather than by following their structure.
 */
#include "file_info.h"

#include <array>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "ascii_text.h"

namespace kovra {
namespace {

// Unknown stands for a key that names no field: its value is accepted whatever its JSON type and
// then dropped.
enum class Field { ID, FilePath, FileSize, IsDir, ModTime, FileName, IsFileBroken, Unknown };

constexpr std::array<std::pair<const char*, Field>, 7> fieldKeys{{
    {"fileId", Field::ID},
    {"filePath", Field::FilePath},
    {"fileSize", Field::FileSize},
    {"isDir", Field::IsDir},
    {"modTime", Field::ModTime},
    {"name", Field::FileName},
    {"isFileBroken", Field::IsFileBroken},
}};

// The whole table is tried for an exact match first. For example "FILESIZE" misses all seven keys
// there and then maps to FileSize on the case-blind pass.
Field fieldForKey(std::string_view key) {
    for (const auto& [name, field] : fieldKeys)
        if (key == name) return field;
    for (const auto& [name, field] : fieldKeys)
        if (equalsIgnoringAsciiCase(key, name)) return field;
    return Field::Unknown;
}

// A signed decimal integer, nothing else (no blanks, no "+", no exponent).
bool parseDecimalInt64(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    size_t digitsFrom = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits: digitsFrom 1 equals the size 1, so it fails.
    if (digitsFrom == text.size()) return false;
    for (size_t i = digitsFrom; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // Overflow is left to from_chars: "9223372036854775808" passes the digit scan but gives
    // result_out_of_range, so the parse fails.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Streams the reply into entries without building a document. Every
// callback returns false to stop the parse at the first misfit.
class ListingReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Entries in reply order, one per closed object. After a failed parse this can hold a prefix,
    // which readFileEntries drops.
    std::vector<FileInfoStruct> entries;

    // Apart from the two cases below, a null fails; an array element such as [null] is refused.
    bool null() override {
        if (skipDepth_) return true;
        if (state_ == State::Top) return finishTop();    // a null reply lists nothing
        if (state_ == State::Value) return valueDone();  // a null member changes nothing
        return false;
    }

    // Only IsDir and IsFileBroken take booleans, so "name": true fails the reply while an unknown
    // member may be a boolean.
    bool boolean(bool value) override {
        if (skipDepth_) return true;
        if (state_ != State::Value) return false;
        if (field_ == Field::IsDir) {
            entry_.IsDir = value;
        } else if (field_ == Field::IsFileBroken) {
            entry_.IsFileBroken = value;
        } else if (field_ != Field::Unknown) {
            return false;
        }
        return valueDone();
    }

    // Every number goes through otherScalar, so a "fileSize" given as the JSON number 12 fails; it
    // must be the string "12".
    bool number_integer(number_integer_t) override { return otherScalar(); }
    bool number_unsigned(number_unsigned_t) override { return otherScalar(); }
    bool number_float(number_float_t, const string_t&) override { return otherScalar(); }
    bool binary(binary_t&) override { return false; }

    bool string(string_t& value) override {
        if (skipDepth_) return true;
        if (state_ != State::Value) return false;
        switch (field_) {
            case Field::ID:
                entry_.ID = std::move(value);
                break;
            case Field::FilePath:
                entry_.FilePath = std::move(value);
                break;
            case Field::ModTime:
                entry_.ModTime = std::move(value);
                break;
            case Field::FileName:
                entry_.FileName = std::move(value);
                break;
            case Field::FileSize:
                // "-42" gives -42, while " 42", "+42" and "4e2" fail the whole reply.
                if (!parseDecimalInt64(value, entry_.FileSize)) return false;
                break;
            case Field::Unknown:
                break;
            // IsDir and IsFileBroken given as strings, e.g. "isDir": "true", fail.
            default:
                return false;
        }
        return valueDone();
    }

    bool start_object(std::size_t) override {
        // While skipping, each nested open only deepens the count.
        if (skipDepth_) return ++skipDepth_, true;
        if (state_ == State::Array) {
            // Resetting here keeps fields of the previous entry from carrying into an entry that
            // lacks them.
            entry_ = FileInfoStruct{};
            state_ = State::Entry;
            return true;
        }
        return startSkipping();
    }

    bool key(string_t& key) override {
        if (skipDepth_) return true;
        if (state_ != State::Entry) return false;
        // A repeated key is assigned again, so its later value wins, except a later null, which
        // changes nothing.
        field_ = fieldForKey(key);
        state_ = State::Value;
        return true;
    }

    bool end_object() override {
        if (skipDepth_) return endSkipped();
        // Entry is the state only between members, so an object closed right after a key cannot
        // reach this point.
        if (state_ != State::Entry) return false;
        entries.push_back(std::move(entry_));
        state_ = State::Array;
        return true;
    }

    bool start_array(std::size_t) override {
        if (skipDepth_) return ++skipDepth_, true;
        if (state_ == State::Top) {
            state_ = State::Array;
            return true;
        }
        return startSkipping();
    }

    bool end_array() override {
        if (skipDepth_) return endSkipped();
        // Nested arrays are only ever skipped, so this closes the top array and ends the parse at
        // Done.
        if (state_ != State::Array) return false;
        return finishTop();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

private:
    // Value means a key was read and its value is awaited. No callback succeeds in Done, so
    // nothing may follow the top value.
    enum class State { Top, Array, Entry, Value, Done };

    bool otherScalar() {
        if (skipDepth_) return true;
        // No field of an entry is a number; only unknown members may be one.
        if (state_ == State::Value && field_ == Field::Unknown) return valueDone();
        return false;
    }

    // A nested object or array is allowed only as the value of an unknown member.
    bool startSkipping() {
        if (state_ != State::Value || field_ != Field::Unknown) return false;
        skipDepth_ = 1;
        return true;
    }

    bool endSkipped() {
        // For "x": {"a": [1]} the depth goes 1, 2, back to 1, then 0, and only then is the whole
        // skipped value taken as the member's value.
        if (--skipDepth_ == 0) return valueDone();
        return true;
    }

    bool valueDone() {
        state_ = State::Entry;
        return true;
    }

    bool finishTop() {
        if (state_ != State::Top && state_ != State::Array) return false;
        state_ = State::Done;
        return true;
    }

    State state_ = State::Top;
    Field field_ = Field::Unknown;
    int skipDepth_ = 0;
    FileInfoStruct entry_;
};

}  // namespace

// MediaInfo takes part here even though GetJson never writes it.
bool FileInfoStruct::operator==(const FileInfoStruct& other) const {
    return ID == other.ID && FilePath == other.FilePath && FileSize == other.FileSize &&
           IsDir == other.IsDir && ModTime == other.ModTime && FileName == other.FileName &&
           MediaInfo == other.MediaInfo && IsFileBroken == other.IsFileBroken;
}

void FileInfoStructList::append(FileInfoStruct entry) {
    // Creating the vector here moves the list from never filled, which GetJson writes as "null",
    // to filled.
    if (!data) data.emplace();
    data->push_back(std::move(entry));
}

std::string FileInfoStructList::GetJson() const {
    if (!data) return "null";
    // Written entry by entry: a document of a hundred thousand entries would
    // take several times the text's size at once.
    size_t estimate = 2;
    // The estimate only sizes the first reservation. For one entry whose texts total 40 bytes it
    // reserves 2 + 40 + 128 = 170, and a longer text still grows as usual.
    for (const FileInfoStruct& entry : *data)
        estimate += entry.ID.size() + entry.FilePath.size() + entry.ModTime.size() +
                    entry.FileName.size() + 128;
    std::string text;
    text.reserve(estimate);
    text += '[';
    try {
        for (const FileInfoStruct& entry : *data) {
            nlohmann::ordered_json object;
            object["fileId"] = entry.ID;
            object["filePath"] = entry.FilePath;
            // The size is written as a string, the only form readFileEntries accepts back.
            object["fileSize"] = std::to_string(entry.FileSize);
            object["isDir"] = entry.IsDir;
            object["modTime"] = entry.ModTime;
            object["name"] = entry.FileName;
            object["isFileBroken"] = entry.IsFileBroken;
            // Anything past the opening '[' means an entry was already written, so a comma goes
            // first.
            if (text.size() > 1) text += ',';
            text += object.dump();
        }
    } catch (const nlohmann::json::exception&) {
        return "";  // a text that is not UTF-8
    }
    text += ']';
    return text;
}

std::optional<std::vector<FileInfoStruct>> readFileEntries(std::string_view body) {
    ListingReader reader;
    // The last argument makes the parse strict: text after the first value, as in "[] []", is a
    // parse error and fails.
    bool ok = nlohmann::json::sax_parse(body.begin(), body.end(), &reader,
                                        nlohmann::json::input_format_t::json, true);
    if (!ok) return std::nullopt;
    return std::move(reader.entries);
}

}  // namespace kovra
