#include "FileListing.h"

#include <QMetaObject>
#include <QThreadPool>
#include <atomic>
#include <charconv>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "kovra_heap.h"

// What the object and its parse tasks share; a task holds it, not the object,
// so the object may go while a task runs.
struct FileListing::Shared {
    // The newest parse() or clear(); a task whose number is older is stale.
    std::atomic<unsigned long long> generation{0};
    std::mutex lock;
    FileListing* owner = nullptr;  // -- protected by lock; null once the object is gone
};

namespace {

// The text of a listing this big, read for a folder already left, gives its
// memory back to the system at once.
constexpr int kTrimAfterTextBytes = 1 << 20;

// A big listing hands over its first entries as soon as they are read: more
// than the tiles of a screen, so that those show while the rest is read.
constexpr std::size_t kFirstEntries = 1000;

using FirstEntries = std::function<void(const FileListing::Entries&)>;

// Keeps each top-level element's "name", "fileId" and "filePath" and skips everything
// else without building a document. Values that are not strings read as
// JavaScript's String() shows them, except objects and arrays: "".
class EntryReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    EntryReader(FileListing::Entries& entries, const std::atomic<unsigned long long>& newest,
                unsigned long long generation, FirstEntries firstEntries)
        : entries_(entries),
          newest_(newest),
          generation_(generation),
          firstEntries_(std::move(firstEntries)) {}

    bool null() override { return scalar("null"); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(std::to_string(value)); }
    bool number_float(number_float_t value, const string_t&) override {
        char text[32];
        const auto result = std::to_chars(text, text + sizeof text, value);
        return scalar(std::string(text, result.ptr));
    }
    bool string(string_t& value) override { return scalar(std::move(value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& key) override {
        if (depth_ == kEntryDepth) {
            if (key == "name")
                field_ = &name_;
            else if (key == "fileId")
                field_ = &fileId_;
            else if (key == "filePath")
                field_ = &filePath_;
            else
                field_ = nullptr;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

private:
    // Depth 1: inside the top-level array; 2: inside one of its elements.
    static constexpr int kEntryDepth = 2;

    bool scalar(std::string value) {
        if (depth_ == 0) return false;  // not an array: no entries
        if (depth_ == 1) return addEntry();
        if (depth_ == kEntryDepth && field_) *field_ = std::move(value);
        return true;
    }

    bool open(bool object) {
        if (depth_ == 0 && object) return false;
        if (depth_ == 1) {
            field_ = nullptr;  // an element that is an array has no fields
        } else if (depth_ == kEntryDepth && field_) {
            field_->clear();  // a field that holds an object or array
            field_ = nullptr;
        }
        ++depth_;
        return true;
    }

    bool close() {
        if (--depth_ == 1) return addEntry();
        return true;
    }

    bool addEntry() {
        // A later parse() or clear() has made this result useless: stop.
        if (newest_.load(std::memory_order_relaxed) != generation_) return false;
        entries_.starts.push_back(entries_.text.size());
        entries_.text += name_;
        entries_.starts.push_back(entries_.text.size());
        entries_.text += fileId_;
        entries_.starts.push_back(entries_.text.size());
        entries_.text += filePath_;
        name_.clear();
        fileId_.clear();
        filePath_.clear();
        if (entries_.starts.size() == kFirstEntries * FileListing::kFields) firstEntries_(entries_);
        return true;
    }

    FileListing::Entries& entries_;
    const std::atomic<unsigned long long>& newest_;
    const unsigned long long generation_;
    const FirstEntries firstEntries_;
    int depth_ = 0;
    std::string name_;
    std::string fileId_;
    std::string filePath_;
    std::string* field_ = nullptr;
};

FileListing::Entries readEntries(const QString& text, const std::atomic<unsigned long long>& newest,
                                 unsigned long long generation, FirstEntries firstEntries) {
    FileListing::Entries entries;
    EntryReader reader(entries, newest, generation, std::move(firstEntries));
    // Read as UTF-16 where it stands: a UTF-8 copy of a big listing would
    // cost half its size again.
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.utf16());
    const bool complete = nlohmann::json::sax_parse(begin, begin + text.size(), &reader,
                                                    nlohmann::json::input_format_t::json, true);
    if (!complete) return {};
    entries.text.shrink_to_fit();
    entries.starts.shrink_to_fit();
    return entries;
}

}  // namespace

FileListing::FileListing(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

FileListing::~FileListing() {
    ++shared_->generation;
    std::lock_guard<std::mutex> lock(shared_->lock);
    // Results posted before this point go with the object's posted events.
    shared_->owner = nullptr;
}

int FileListing::count() const { return int(entries_.starts.size() / kFields); }

void FileListing::parse(const QString& fileListJson) {
    const unsigned long long generation = ++shared_->generation;
    drop();
    std::shared_ptr<Shared> shared = shared_;
    QThreadPool::globalInstance()->start([shared, generation, text = fileListJson]() mutable {
        auto entries = std::make_shared<Entries>();
        const bool bigText = text.size() >= kTrimAfterTextBytes;
        *entries = readEntries(text, shared->generation, generation,
                               [&shared, generation](const Entries& first) {
                                   deliver(*shared, generation, std::make_shared<Entries>(first));
                               });
        text = QString();
        if (deliver(*shared, generation, entries)) return;
        // The folder was left while its listing was read: nothing else drops
        // what reading it, and fetching it, left behind.
        entries.reset();
        if (bigText) kovra_give_back_freed_heap();
    });
}

bool FileListing::deliver(Shared& shared, unsigned long long generation,
                          const std::shared_ptr<Entries>& entries) {
    std::lock_guard<std::mutex> lock(shared.lock);
    FileListing* owner = shared.owner;
    if (!owner || shared.generation != generation) return false;
    QMetaObject::invokeMethod(
        owner, [owner, generation, entries] { owner->install(generation, *entries); },
        Qt::QueuedConnection);
    return true;
}

void FileListing::clear() {
    ++shared_->generation;
    drop();
}

void FileListing::drop() {
    if (count() == 0) return;
    // Swapped out, not cleared: a cleared string keeps its buffer.
    std::string().swap(entries_.text);
    std::vector<std::size_t>().swap(entries_.starts);
    emit countChanged();
}

void FileListing::install(unsigned long long generation, Entries& entries) {
    if (generation != shared_->generation) return;
    // Not dropped first: all of a listing replaces its first entries without
    // the count passing through 0, which would take the tiles shown away.
    const int before = count();
    std::swap(entries_, entries);
    if (count() != before) emit countChanged();
    emit parsed();
}

void FileListing::giveBackFreedMemory() { kovra_give_back_freed_heap(); }

QString FileListing::name(int index) const { return piece(index, 0); }

QString FileListing::fileId(int index) const { return piece(index, 1); }

QString FileListing::filePath(int index) const { return piece(index, 2); }

QString FileListing::piece(int index, int field) const {
    if (index < 0 || index >= count()) return QString();
    const std::size_t at = std::size_t(index) * kFields + std::size_t(field);
    const std::size_t start = entries_.starts[at];
    const std::size_t end =
        at + 1 < entries_.starts.size() ? entries_.starts[at + 1] : entries_.text.size();
    return QString::fromUtf8(entries_.text.data() + start, int(end - start));
}
