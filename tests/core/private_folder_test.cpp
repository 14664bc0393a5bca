// The core's temporary folders: made private, and never taken over from
// someone else.
#include "private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"

namespace kovra {
namespace {

using test::TempFolder;

// lstat does not follow symlinks and returns the file type bits too, so S_ISDIR is false for a
// symlink standing in for a folder.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

TEST(PrivateFolder, MakesTheFolderAndItsChildrenForTheOwnerOnly) {
    TempFolder root;
    // Two missing ancestors must be made along the way.
    const std::string tmp = root / "missing/parent/tmp";
    std::string error;
    // With umask 0, the 0700 modes can only come from the modes the code sets itself.
    mode_t previous = umask(0);
    PrivateFolderResult result = makePrivateFolders(tmp, {"thumbnail", "subtitle"}, error);
    umask(previous);
    ASSERT_EQ(result, PrivateFolderResult::Ready) << error;
    for (const std::string& path : {tmp, tmp + "/thumbnail", tmp + "/subtitle"}) {
        EXPECT_TRUE(S_ISDIR(modeOf(path))) << path;
        EXPECT_EQ(modeOf(path) & 0777, 0700u) << path;
    }
    // Ancestors that were created are also owner-only.
    EXPECT_EQ(modeOf(root / "missing") & 0777, 0700u);

    // A second start finds them and accepts them.
    EXPECT_EQ(makePrivateFolders(tmp, {"thumbnail", "subtitle"}, error), PrivateFolderResult::Ready)
        << error;
}

TEST(PrivateFolder, ClosesExistingFoldersOfOursToTheOwner) {
    TempFolder root;
    const std::string tmp = root / "tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((tmp + "/thumbnail").c_str(), 0700), 0);
    ASSERT_EQ(chmod(tmp.c_str(), 0777), 0);
    // A world-open parent and a child with the sticky bit and read access for others must both
    // come back as exactly 0700; the 07777 mask also catches the sticky bit.
    ASSERT_EQ(chmod((tmp + "/thumbnail").c_str(), 01755), 0);
    std::string error;
    ASSERT_EQ(makePrivateFolders(tmp, {"thumbnail", "subtitle"}, error), PrivateFolderResult::Ready)
        << error;
    // The missing "subtitle" child is created alongside the existing one.
    for (const std::string& path : {tmp, tmp + "/thumbnail", tmp + "/subtitle"})
        EXPECT_EQ(modeOf(path) & 07777, 0700u) << path;
}

TEST(PrivateFolder, RefusesASymlinkInItsPlace) {
    TempFolder root;
    TempFolder elsewhere;
    ASSERT_EQ(symlink(elsewhere.path().c_str(), (root / "tmp").c_str()), 0);
    std::string error;
    EXPECT_EQ(makePrivateFolders(root / "tmp", {"thumbnail", "subtitle"}, error),
              PrivateFolderResult::Refused);
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
    // Nothing may be made inside the link's target.
    EXPECT_NE(access((elsewhere / "thumbnail").c_str(), F_OK), 0) << "followed the symlink";
}

TEST(PrivateFolder, RefusesASymlinkedChild) {
    TempFolder root;
    TempFolder elsewhere;
    ASSERT_EQ(mkdir((root / "tmp").c_str(), 0700), 0);
    // A proper folder with a symlink for one of its children is refused as well.
    ASSERT_EQ(symlink(elsewhere.path().c_str(), (root / "tmp/thumbnail").c_str()), 0);
    std::string error;
    EXPECT_EQ(makePrivateFolders(root / "tmp", {"thumbnail", "subtitle"}, error),
              PrivateFolderResult::Refused);
}

TEST(PrivateFolder, RefusesAFolderOfAnotherUser) {
    TempFolder root;
    ASSERT_EQ(mkdir((root / "tmp").c_str(), 0777), 0);
    if (chown((root / "tmp").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    std::string error;
    EXPECT_EQ(makePrivateFolders(root / "tmp", {"thumbnail", "subtitle"}, error),
              PrivateFolderResult::Refused);
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
    // The refusal comes before any child is made.
    EXPECT_NE(access((root / "tmp/thumbnail").c_str(), F_OK), 0);
}

TEST(PrivateFolder, FailsWhereAFileStands) {
    TempFolder root;
    std::FILE* file = std::fopen((root / "tmp").c_str(), "w");
    std::fclose(file);
    std::string error;
    // A plain file at the path may give any result but Ready.
    EXPECT_NE(makePrivateFolders(root / "tmp", {"thumbnail"}, error), PrivateFolderResult::Ready);
}

}  // namespace
}  // namespace kovra
