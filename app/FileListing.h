// The entries of the folder shown, for the scene's folder or file tiles: only
// each entry's name, file ID and path, kept as UTF-8 in one text. A folder may
// hold a hundred thousand entries; its listing text is read on a pool thread,
// so the window is not held up, and the tiles ask for the names they show.
#ifndef KOVRA_FILE_LISTING_H
#define KOVRA_FILE_LISTING_H

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class FileListing : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit FileListing(QObject* parent = nullptr);
    // Safe while a parse runs: its result is dropped.
    ~FileListing() override;

    int count() const;

    // Drops the entries held and reads `fileListJson`, the core's text of a
    // folder's files or folders (a JSON array of objects), on a pool thread;
    // parsed() follows once its entries are in, and for a big listing once its
    // first thousand are in as well. A text that is not an array gives no
    // entries. A later parse() or clear() drops the result of an earlier one.
    Q_INVOKABLE void parse(const QString& fileListJson);
    Q_INVOKABLE void clear();
    // Gives the heap memory freed since to the system (glibc keeps big freed
    // blocks otherwise). Not done on every clear: a listing read right after
    // would have to take it all back.
    Q_INVOKABLE void giveBackFreedMemory();

    // "" for an index out of range or a field the entry lacks.
    Q_INVOKABLE QString name(int index) const;
    Q_INVOKABLE QString fileId(int index) const;
    Q_INVOKABLE QString filePath(int index) const;

    // Names, file IDs and paths one after another in one text: entry i's
    // name starts at starts[3i], its file ID at starts[3i + 1], its path at
    // starts[3i + 2]; each piece ends where the next starts.
    static constexpr std::size_t kFields = 3;
    struct Entries {
        std::string text;
        std::vector<std::size_t> starts;
    };

signals:
    void countChanged();
    void parsed();

private:
    struct Shared;

    // On a parse task's thread: posts its entries unless they are stale.
    static bool deliver(Shared& shared, unsigned long long generation,
                        const std::shared_ptr<Entries>& entries);
    void drop();
    void install(unsigned long long generation, Entries& entries);
    QString piece(int index, int field) const;

    std::shared_ptr<Shared> shared_;
    Entries entries_;
};

#endif  // KOVRA_FILE_LISTING_H
