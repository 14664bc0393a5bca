/*
 * Creates the core's private folders under a possibly shared parent, trusting descriptors rather
 * than names. makePrivateFolders splits the path into a parent and a leaf, makes any missing
 * parents, opens the parent, and then passes each level to openPrivateFolder. That function
 * creates the folder, opens it without following symlinks, checks its owner and tightens its mode.
 * Each child is made relative to the open descriptor of the leaf, so renaming a path component
 * after the leaf is opened cannot redirect the children. FolderHandle owns each descriptor and
 * closes it on every return path.
 */
#include "private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace kovra {
namespace {

// A move-only owner of one descriptor; declaring the move constructor removes copying.
class FolderHandle {
public:
    explicit FolderHandle(int fd = -1) : fd(fd) {}
    ~FolderHandle() {
        if (fd >= 0) ::close(fd);
    }
    FolderHandle(FolderHandle&& other) noexcept : fd(other.fd) { other.fd = -1; }
    FolderHandle& operator=(FolderHandle&& other) noexcept {
        // Swapping hands the descriptor this object held to `other`, which closes it when `other`
        // is destroyed.
        std::swap(fd, other.fd);
        return *this;
    }
    int get() const { return fd; }

private:
    int fd;
};

std::string failure(const std::string& path, const char* what) { return path + ": " + what; }

// Makes `name` inside the folder `parent` and opens it without following a
// symlink, so what is checked is what is used.
PrivateFolderResult openPrivateFolder(int parent, const std::string& name,
                                      const std::string& shownPath, FolderHandle& folder,
                                      std::string& error) {
    // EEXIST is accepted here, because an existing entry is checked below like a new one.
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = failure(shownPath, std::strerror(errno));
        return PrivateFolderResult::Failed;
    }
    FolderHandle opened(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0) {
        // O_NOFOLLOW gives ELOOP for a symlink, and O_DIRECTORY gives ENOTDIR for a file. Both are
        // Refused, while other errors are Failed.
        if (errno == ELOOP || errno == ENOTDIR) {
            error = failure(shownPath, "refused: not a real folder");
            return PrivateFolderResult::Refused;
        }
        error = failure(shownPath, std::strerror(errno));
        return PrivateFolderResult::Failed;
    }
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0) {
        error = failure(shownPath, std::strerror(errno));
        return PrivateFolderResult::Failed;
    }
    // Compared with the effective user ID, the same one that mkdirat would give the folder as its
    // owner.
    if (info.st_uid != ::geteuid()) {
        error = failure(shownPath, "refused: owned by another user");
        return PrivateFolderResult::Refused;
    }
    // Ours but opened up (an older start, a copied profile): closed again.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(opened.get(), 0700) != 0) {
        error = failure(shownPath, std::strerror(errno));
        return PrivateFolderResult::Failed;
    }
    // `folder` receives the descriptor only on Ready; on any other result it keeps -1.
    folder = std::move(opened);
    return PrivateFolderResult::Ready;
}

}  // namespace

void makeMissingFolders(const std::string& path, mode_t mode) {
    // The search starts at index 1, so the leading slash of an absolute path does not yield an
    // empty prefix. For "/a/b/c" this makes "/a" and "/a/b", and then "/a/b/c" below; every mkdir
    // result is ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), mode);
    if (!path.empty()) ::mkdir(path.c_str(), mode);
}

PrivateFolderResult makePrivateFolders(const std::string& path,
                                       const std::initializer_list<const char*>& children,
                                       std::string& error) {
    // Trailing slashes are dropped, but a lone "/" is kept. For example, "/tmp/kovra/" gives the
    // parent "/tmp" and the leaf "kovra".
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    // A path with no slash, such as "kovra", has the parent ".". For "/kovra" the slash is at 0,
    // so the empty substring becomes "/" on the next line.
    std::string parentPath = slash == std::string::npos ? "." : trimmed.substr(0, slash);
    if (parentPath.empty()) parentPath = "/";
    std::string leaf = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    // "/" itself trims to a leaf of "", and "." or ".." would name no new folder, so all three
    // fail here.
    if (leaf.empty() || leaf == "." || leaf == "..") {
        error = failure(path, "not a folder name");
        return PrivateFolderResult::Failed;
    }

    // Existing parents (the system temporary location itself, for one) stay as they are.
    makeMissingFolders(parentPath, 0700);
    FolderHandle parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) {
        error = failure(parentPath, std::strerror(errno));
        return PrivateFolderResult::Failed;
    }
    FolderHandle folder;
    PrivateFolderResult result = openPrivateFolder(parent.get(), leaf, trimmed, folder, error);
    // The loop stops at the first child that is not Ready; `error` then holds that child's reason.
    for (auto child = children.begin();
         result == PrivateFolderResult::Ready && child != children.end(); ++child) {
        // Each child's handle is closed at the end of its iteration: the children are only made
        // and checked, not kept open.
        FolderHandle inner;
        result = openPrivateFolder(folder.get(), *child, trimmed + "/" + *child, inner, error);
    }
    return result;
}

}  // namespace kovra
