// Playback addresses built from the last content listing.
#include <gtest/gtest.h>

#include "file_manager.h"

namespace kovra {
namespace {

// FileName defaults to the ID, so a name only matters where entries with equal IDs must be told
// apart.
FileInfoStruct entry(const std::string& id, bool isDir = false, const std::string& name = "") {
    FileInfoStruct e;
    e.ID = id;
    e.IsDir = isDir;
    e.FileName = name.empty() ? id : name;
    return e;
}

// A lister as a content listing of server "S" at 192.168.1.20:8080 leaves it.
FileManagerStruct listedContent(const std::vector<FileInfoStruct>& entries) {
    // Builds the lister state a listing would leave, without any network: entries are split by
    // IsDir into the two lists in the given order.
    FileManagerStruct lister;
    lister.ServerID = "S";
    lister.IPAddress = "192.168.1.20";
    lister.Port = 8080;
    lister.FileArray = std::make_shared<FileInfoStructList>();
    lister.FolderArray = std::make_shared<FileInfoStructList>();
    for (const auto& e : entries) (e.IsDir ? lister.FolderArray : lister.FileArray)->append(e);
    return lister;
}

std::string addressOf(const FileManagerStruct& lister, const std::string& fileID,
                      const std::string& token) {
    // Returns "" when no item has the ID. An item without a usable address also gives "", so both
    // outcomes look alike to the table.
    auto manager = lister.GetPlaylistManager();
    const PlaylistItem* item = manager->FindElementByItemID(fileID);
    return item ? item->playbackUrlWithToken(token) : "";
}

// The folder "d" is skipped: only the two files become items, in list order.
TEST(PlaybackAddress, ItemsCopyTheListerAndTheEntry) {
    auto manager = listedContent({entry("d", true), entry("f1", false, "One"), entry("f2")})
                       .GetPlaylistManager();
    ASSERT_EQ(manager->data.size(), 2u);
    const PlaylistItem& item = manager->data[0];
    EXPECT_EQ(item.ServerID, "S");
    EXPECT_EQ(item.IP, "192.168.1.20");
    EXPECT_EQ(item.Port, 8080);
    EXPECT_EQ(item.ItemName, "One");
    EXPECT_EQ(item.ItemID, "f1");
    // Fresh items are in "Direct" mode, with no explicit URL, UrlType 0 and position 0.
    EXPECT_EQ(item.ItemPlaybackMode, "Direct");
    EXPECT_EQ(item.ItemUrl, "");
    EXPECT_EQ(item.UrlType, 0);
    EXPECT_EQ(item.LastPosition, 0.0f);
    EXPECT_EQ(manager->data[1].ItemID, "f2");
}

// Lookup is exact and case-sensitive, and folder IDs never match because only files become items.
TEST(PlaybackAddress, AddressTable) {
    const std::string token = "q83vEjRWeJq83vEjRWeJqw==";
    auto lister = listedContent({entry("folder1", true), entry("abc123"), entry("dup", false, "1"),
                                 entry("dup", false, "2"), entry("a b?c#d%"), entry("dir/x~y"),
                                 entry("\xC3\xA9")});
    struct Case {
        const char* name;
        std::string fileID;
        std::string token;
        std::string address;
    };
    // The ID is path-escaped after this base. The token is appended as given, so its "==" stays
    // unescaped here, unlike in listing queries.
    const std::string base = "http://192.168.1.20:8080/localshare/v1/playback/";
    const Case cases[] = {
        {"listed file", "abc123", token, base + "abc123?token=" + token},
        {"no password stored", "abc123", "", base + "abc123?token="},
        {"unknown ID", "nope", token, ""},
        {"only letter case matches", "ABC123", token, ""},
        {"a folder's ID", "folder1", token, ""},
        {"never-raw bytes escaped", "a b?c#d%", token, base + "a%20b%3Fc%23d%25?token=" + token},
        {"URL-safe ID unchanged", "dir/x~y", token, base + "dir/x~y?token=" + token},
        {"non-ASCII escaped", "\xC3\xA9", token, base + "%C3%A9?token=" + token},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressOf(lister, c.fileID, c.token), c.address) << c.name;
}

// With equal IDs, lookup returns the first item in list order.
TEST(PlaybackAddress, FirstOfEqualIDsWins) {
    auto manager = listedContent({entry("dup", false, "first"), entry("dup", false, "second")})
                       .GetPlaylistManager();
    ASSERT_NE(manager->FindElementByItemID("dup"), nullptr);
    EXPECT_EQ(manager->FindElementByItemID("dup")->ItemName, "first");
}

// A default lister yields an empty manager, and so does an emptied file list.
TEST(PlaybackAddress, NoListingYetGivesAnEmptyManager) {
    FileManagerStruct lister;
    EXPECT_TRUE(lister.GetPlaylistManager()->data.empty());
    lister.FileArray = std::make_shared<FileInfoStructList>();  // emptied by a failed listing
    EXPECT_TRUE(lister.GetPlaylistManager()->data.empty());
}

TEST(PlaybackAddress, ServerAddressForms) {
    PlaylistItem item;
    item.ItemID = "f";
    item.ItemPlaybackMode = "Direct";
    item.Port = 9000;
    // An IPv6 literal is put in brackets. Host text carrying a path, query or user info gives no
    // address at all.
    item.IP = "::1";
    EXPECT_EQ(item.playbackUrlWithToken("t"), "http://[::1]:9000/localshare/v1/playback/f?token=t");
    item.IP = "10.0.0.1/evil?x=";
    EXPECT_EQ(item.playbackUrlWithToken("t"), "");
    item.IP = "user@10.0.0.1";
    EXPECT_EQ(item.playbackUrlWithToken("t"), "");
}

TEST(PlaybackAddress, OnlyDirectItemsHaveAnAddressAndAnExplicitOneWins) {
    PlaylistItem item;
    item.ItemID = "f";
    item.IP = "10.0.0.1";
    item.Port = 80;
    // The mode comparison is case-sensitive. A non-empty ItemUrl is returned verbatim, without the
    // token.
    item.ItemPlaybackMode = "direct";
    EXPECT_EQ(item.playbackUrlWithToken("t"), "");
    item.ItemPlaybackMode = "Direct";
    item.ItemUrl = "http://elsewhere/x";
    EXPECT_EQ(item.playbackUrlWithToken("t"), "http://elsewhere/x");
}

}  // namespace
}  // namespace kovra
