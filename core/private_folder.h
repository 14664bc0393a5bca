// Folders that only the current user may use, for the core's temporary files.
// The system temporary location is shared with other users, so a folder that
// someone else put in our place (a symlink, or a folder they own) is refused
// instead of used.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>

namespace kovra {

// Makes every missing folder on the way to `path`, `path` included, with
// `mode` (less the umask); existing ones are left as they are. Failures are
// left to whatever uses the folder next.
void makeMissingFolders(const std::string& path, mode_t mode);

// Makes `path` and then each of `children` inside it, each with mode 0700;
// missing parents of `path` are made with 0700 too. An existing folder is
// accepted only when it is a real folder (not a symlink) owned by this user,
// and is then set to 0700.
// Stops at the first folder that could not be made or was refused, with the
// reason in `error`.
enum class PrivateFolderResult { Ready, Failed, Refused };

PrivateFolderResult makePrivateFolders(const std::string& path,
                                       const std::initializer_list<const char*>& children,
                                       std::string& error);

}  // namespace kovra
