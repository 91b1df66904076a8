// The map picker and the map selection screen on the test host.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maplib/maplib.h"
#include "serial/serial.h"
#include "tests/test_host.h"

namespace {

// Serializes a map of the given size whose tiles are all 1, with one zelk for each player at the
// two ends of row 0. Width 5 puts them at x 0 and x 4. The width must be at least 1, or
// uint16_t(width - 1) wraps to 65535, and width times height must fit game->tiles, since the
// memset below doesn't check it.
std::string map_bytes(uint16_t width, uint16_t height)
{
    std::unique_ptr<Game> game(new Game);
    // Fields that aren't set below are zero, so the bytes don't depend on what the heap held. The
    // first zelk relies on this for its player 0.
    memset(game.get(), 0, sizeof *game);
    game->width = width;
    game->height = height;
    game->player_count = PLAYER_COUNT;
    game->turn_points = 150;
    memset(game->tiles, 1, size_t(width) * height);
    game->zelks[0].pos = {0, 0};
    game->zelks[1].pos = {uint16_t(width - 1), 0};
    game->zelks[1].player = 1;
    game->zelk_count = 2;
    std::vector<uint8_t> bytes(MAP_SAVE_BUFFER_SIZE);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, game.get(), 0);
    // Keeps only the part that was written. The buffer is sized for the largest save, and its
    // unused tail would otherwise end up in the map file.
    return std::string(bytes.begin(), bytes.begin() + long(writer_length(&w)));
}

// Calls map_picker directly with a layout of its own, so that a test chooses how many rows fit.
// The geometry helpers repeat the picker's layout, and the clicks are aimed with them: if the
// picker's row height or width changes, they must change too, or the clicks land on other rows.
class Picker : public testing::Test {
protected:
    void SetUp() override { host.frame(); }  // makes maps/
    AppState *app() { return host.app(); }
    // Writes a 5 by 6 map under each name. The ASSERT returns from this helper alone, so after a
    // failed write the calling test still runs on.
    void add_maps(const std::vector<std::string> &names)
    {
        for (const std::string &name : names)
            ASSERT_TRUE(host.folder().write_file(("maps/" + name).c_str(), map_bytes(5, 6)));
    }
    float row_height() { return 1.5f * app()->graphics.font.size; }
    // The list's top and a bottom that leaves room for `rows` rows.
    float top() { return 0.75f; }
    // y grows upwards, so the bottom lies below the top. The extra half row keeps the row count
    // clear of rounding: for 5 rows the list is 5.5 row heights tall, which holds five whole rows
    // and not six.
    float bottom(int rows) { return top() - (float(rows) + 0.5f) * row_height(); }
    // The vertical centre of row i as seen on screen, not of the i-th map: once the list is
    // scrolled, row 0 shows a later map.
    float row_y(int i) { return top() - (float(i) + 0.5f) * row_height(); }
    // One call of the picker with the events queued since the last frame.
    PickResult pick(int rows, TextBox *search = nullptr)
    {
        // The width of 0.8 is centred on the screen, so the list ends 0.4 to the right of the
        // middle. The tests of the scroll track below count on that.
        PickResult result = map_picker(&host.platform(), search, bottom(rows), top(), 0.8f, name);
        // No host frame runs here to use up the queue, so it is emptied by hand. Otherwise the
        // next call would see the same click or key a second time.
        host.platform().event_count = 0;
        return result;
    }
    // The name in row i, as a click on it hands it back.
    std::string clicked(int row, int rows)
    {
        host.click(app()->graphics.aspect / 2, row_y(row));
        EXPECT_EQ(pick(rows), PICK_EXISTING) << row;
        return name;
    }
    // Reads the list through its clicks: one click and one picker call for each of the first
    // `count` rows, where a row without a map adds nothing. Further rows go unnoticed, so a test
    // that must rule them out asks for more than it expects, such as listed(4) for three names.
    std::vector<std::string> listed(int count, TextBox *search = nullptr)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; i++) {
            host.click(app()->graphics.aspect / 2, row_y(i));
            // There is room for 14 rows, so `count` must not exceed 14. The rows are counted from
            // the current scroll position, which has to be 0 to read from the start.
            if (pick(14, search) == PICK_EXISTING)
                out.push_back(name);
        }
        return out;
    }

    TestHost host;
    char name[MAP_RESULT_NAME_SIZE];
};

TEST_F(Picker, SortsIgnoringCaseAndSearchesSubstrings)
{
    // The order tells how case is ignored. In lower case '_' comes before 'b', which puts "a_b"
    // ahead of "Abc"; folding to upper case would turn the two around, and plain byte order would
    // put "Abc" and "Gamma" first.
    add_maps({"lab1", "Abc", "a_b", "Gamma", "alpha", "beta"});
    std::vector<std::string> all = {"a_b", "Abc", "alpha", "beta", "Gamma", "lab1"};
    EXPECT_EQ(listed(6), all);

    TextBox search = {};
    // Matches "Abc" at its start and "lab1" in its middle, both in another case, but not "a_b",
    // where the underscore parts the letters.
    strcpy(search.text, "AB");
    std::vector<std::string> found = {"Abc", "lab1"};
    EXPECT_EQ(listed(3, &search), found);
    strcpy(search.text, "zzz");
    EXPECT_TRUE(listed(1, &search).empty());
}

// Only names the game can open: choosing any other would give "Map not found.".
TEST_F(Picker, OnlyNamesThatCanBeOpenedAreListed)
{
    // "fifteen chars x" has 15 characters and is the longest name accepted here; "sixteen chars
    // xy" has one more and is left out. The others fail on a character: a byte outside ASCII, '?',
    // '.' or '~'. Spaces, hyphens and underscores are allowed.
    add_maps({"duel", "fifteen chars x", "Big-Map_2", "sixteen chars xy", "A very long map name indeed",
              "caf\xc3\xa9", "what?", "notes.txt", "~backup"});
    ASSERT_TRUE(host.folder().write_file("maps/.duel.saving", "half a map"));
    std::vector<std::string> want = {"Big-Map_2", "duel", "fifteen chars x"};
    EXPECT_EQ(listed(4), want);
}

TEST_F(Picker, ScrollStaysWithinTheList)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; i++)
        names.push_back("map " + std::to_string(100 + i));
    add_maps(names);

    // With 20 maps and 5 rows the furthest scroll is 20 - 5 = 15. Values past either end are
    // pulled back during the call itself, so the next click already meets the corrected rows.
    app()->picker.scroll = 100;
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 15);
    EXPECT_EQ(clicked(4, 5), "map 119");  // the last rows show the end of the list
    app()->picker.scroll = -3;
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 0);
    EXPECT_EQ(clicked(0, 5), "map 100");

    // The steps build on each other, starting from 0: down gives 1, a page of five rows gives 6,
    // up gives 5 and a page up gives 0. Reordering the table changes the wanted values.
    const struct { Key key; int32_t want; } keys[] = {
        {KEY_DOWN, 1}, {KEY_PAGE_DOWN, 6}, {KEY_UP, 5}, {KEY_PAGE_UP, 0},
    };
    for (const auto &k : keys) {
        host.press(k.key);
        pick(5);
        EXPECT_EQ(app()->picker.scroll, k.want) << int(k.key);
    }
    // turning the wheel away from the player goes towards the start
    app()->picker.scroll = 5;
    // Each wheel event moves the list by one row whatever its size: 3 takes it from 5 to 4, and
    // the two events -1 and -7 together take it from 4 to 6.
    host.wheel(3);
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 4);
    host.wheel(-1);
    host.wheel(-7);
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 6);
}

TEST_F(Picker, AShortListDoesNotScroll)
{
    add_maps({"one", "two", "three"});
    // The keys and the wheel event all wait in the queue for the first call. Three maps fit into
    // five rows, so the furthest scroll is 0 and none of them may move the list; the second call,
    // without events, must leave it there too.
    for (Key key : {KEY_DOWN, KEY_PAGE_DOWN})
        host.press(key);
    host.wheel(-1);
    pick(5);
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 0);
    // the track's place takes no clicks either: the rows run to the right edge
    host.click(app()->graphics.aspect / 2 + 0.39f, row_y(0));
    EXPECT_EQ(pick(5), PICK_EXISTING);
    EXPECT_FALSE(app()->picker.dragging);
}

TEST_F(Picker, DraggingTheThumb)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; i++)
        names.push_back("map " + std::to_string(100 + i));
    add_maps(names);
    // The track runs along the list's right edge, 0.4 from the middle, and this aims 0.01 inside
    // it. That is the same x at which a short list takes a click as a row.
    float track_x = app()->graphics.aspect / 2 + 0.4f - 0.01f;
    // The track is exactly five rows tall, while bottom(5) lies half a row lower. The press goes
    // 0.001 above this edge to be inside the track.
    float list_bottom = top() - 5 * row_height();

    // a press near the bottom of the track puts the thumb there
    host.move(track_x, list_bottom + 0.001f);
    host.mouse_down(track_x, list_bottom + 0.001f);
    // A press on the track starts a drag and must not choose the row at the same height.
    EXPECT_EQ(pick(5), PICK_NONE);
    EXPECT_TRUE(app()->picker.dragging);
    host.frame();  // the held button reaches the game's copy of the mouse
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 15);
    EXPECT_TRUE(app()->picker.dragging);

    // dragging up to the top scrolls back to the start
    host.move(track_x, top());
    pick(5);
    pick(5);
    EXPECT_EQ(app()->picker.scroll, 0);

    host.mouse_up(track_x, top());
    pick(5);
    EXPECT_FALSE(app()->picker.dragging);
}

TEST_F(Picker, ReturnInTheSearchBoxOverridesAClick)
{
    add_maps({"alpha", "Gamma"});
    TextBox search = {};
    search.focused = true;
    strcpy(search.text, "Gamma");
    host.press(KEY_ENTER);
    host.click(app()->graphics.aspect / 2, row_y(0));  // "alpha", in the same frame
    EXPECT_EQ(pick(5, &search), PICK_EXISTING);
    EXPECT_STREQ(name, "Gamma");

    // Focus is set again so that this Return also goes to a focused box, whatever the first one
    // did to it. The typed name is compared with its case, unlike sorting and searching, so
    // "gamma" counts as new beside "Gamma".
    search.focused = true;
    strcpy(search.text, "gamma");  // only the case differs: a new name
    host.press(KEY_ENTER);
    EXPECT_EQ(pick(5, &search), PICK_NEW);
    EXPECT_STREQ(name, "gamma");
}

TEST_F(Picker, NothingToList)
{
    host.move(0.01f, 0.01f);
    EXPECT_EQ(pick(5), PICK_NONE);
    // remove() deletes a folder only when it is empty, so this also checks that nothing was left
    // in maps/.
    ASSERT_EQ(remove(host.folder().path("maps").c_str()), 0);
    app()->screen = SCREEN_SELECT_MAP;
    host.frame();
    // "No results." is drawn where the list would start
    bool lit = false;
    // Samples one line of pixels every 0.002 across the middle. A single bright one is enough:
    // this shows that something is written there, not what it says.
    for (float x = app()->graphics.aspect / 2 - 0.1f; x < app()->graphics.aspect / 2 + 0.1f; x += 0.002f)
        lit |= host.pixel_at(x, top()).r > 60;
    EXPECT_TRUE(lit);
}

// A maps/ that cannot be listed says why on the map selection screen, where
// "No results." would stand. Root reads any folder, so a root test reads
// with the file system rights of nobody, the working folder open to all.
TEST_F(Picker, AMapsFolderThatCannotBeListedSaysWhy)
{
    struct Case {
        const char *name;
        void (*make)(const TempFolder &folder);
        const char *problem;
    };
    // Each case starts without a maps entry and puts its own obstacle there, so their order
    // doesn't matter. An ASSERT inside `make` ends just that function; the checks on the listing
    // then still run.
    const Case cases[] = {
        {"a file", [](const TempFolder &f) { ASSERT_TRUE(f.write_file("maps", "not a folder")); },
         "Couldn't list the maps: maps is a file, not a folder."},
        {"a dangling link", [](const TempFolder &f) { ASSERT_EQ(symlink("/nowhere/maps", f.path("maps").c_str()), 0); },
         "Couldn't list the maps: maps is a link to /nowhere/maps, which leads nowhere."},
        {"unreadable",
         [](const TempFolder &f) { ASSERT_EQ(mkdir(f.path("maps").c_str(), 0), 0); },
         "Couldn't list the maps: permission denied."},
        {"missing", [](const TempFolder &) {}, "Couldn't list the maps: there is no maps folder."},
    };
    host.move(0.01f, 0.01f);
    // Without the right to pass through the working folder, the other user would be refused in
    // every case, and not only in the unreadable one.
    ASSERT_EQ(chmod(host.folder().path().c_str(), 0755), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes whatever the previous case left. A link is removed itself rather than followed,
        // and a missing entry is no error.
        std::filesystem::remove_all(host.folder().path("maps"));
        c.make(host.folder());
        app()->screen = SCREEN_SELECT_MAP;
        // setfsuid returns the previous id whether or not it succeeds. For root, switching to
        // 65534 also drops the capability to bypass file permissions. For another user, -1 is an
        // invalid id, so nothing changes and the call merely reads the current one.
        unsigned previous_fsuid = unsigned(setfsuid(uid_t(geteuid() == 0 ? 65534 : -1)));
        host.frame();
        // Root's rights must be back before the next case, which removes and creates entries in a
        // folder that the other user may not write to.
        setfsuid(previous_fsuid);
        EXPECT_STREQ(app()->picker.listing.problem, c.problem);
        EXPECT_EQ(app()->picker.listing.count, 0);
        bool lit = false;
        for (float x = app()->graphics.aspect / 2 - 0.3f; x < app()->graphics.aspect / 2 + 0.3f; x += 0.002f)
            lit |= host.pixel_at(x, top()).r > 60;
        EXPECT_TRUE(lit);
    }

    // listed again, the folder says nothing more
    std::filesystem::remove_all(host.folder().path("maps"));
    ASSERT_EQ(mkdir(host.folder().path("maps").c_str(), 0777), 0);
    host.frame();
    EXPECT_STREQ(app()->picker.listing.problem, "");
}

TEST_F(Picker, PreviewOnlyWithTheSetting)
{
    // a map wider than the list, so its preview shows beside it
    ASSERT_TRUE(host.folder().write_file("maps/wide", map_bytes(60, 3)));
    app()->screen = SCREEN_SELECT_MAP;
    // Hovering over the first row loads that map's preview; no click is needed. The row helpers
    // fit here because the screen's list starts at the same top.
    host.move(app()->graphics.aspect / 2, row_y(0));
    host.frame();
    EXPECT_EQ(app()->picker.preview.width, 60);
    bool shown = false;
    for (float y = 0.3f; y < 0.7f; y += 0.005f)
        shown |= host.pixel_at(0.1f, y).r > 20;
    EXPECT_TRUE(shown);

    // The mouse stays on the row, so the setting alone makes the difference. The second scan wants
    // red to be exactly 0 at each sample, which even a faint preview would break.
    app()->settings.show_previews = 0;
    host.frame();
    bool dark = true;
    for (float y = 0.3f; y < 0.7f; y += 0.005f)
        dark &= host.pixel_at(0.1f, y).r == 0;
    EXPECT_TRUE(dark);
}

// Listing services that count how often the picker reads the folder, and a
// stamp service whose answers the test decides.
int listings_made;
// Counts the call and passes it on to the real listing, so the names stay true to the folder on
// disk.
char **list_counted(const char *path)
{
    listings_made++;
    return folder_list(path);
}

// The service functions get no pointer to the test, so their answers live in globals. These
// outlive a test, which has to set both before it uses stamp_fake.
bool fake_stamp_ok;
FolderStamp fake_stamp;
// Fills in the stamp even when it reports failure. A picker that ignored the result would then see
// a matching stamp and wrongly keep its list.
bool stamp_fake(const char *, FolderStamp *stamp)
{
    *stamp = fake_stamp;
    return fake_stamp_ok;
}

// Watches how often the picker reads the folder. The counting service goes in after the base class
// has run its first frame, and the counter is reset because it is shared by all tests.
class PickerListing : public Picker {
protected:
    void SetUp() override
    {
        Picker::SetUp();
        listings_made = 0;
        use_services([](PlatformServices *s) { s->list_directory = list_counted; });
    }
    // Changes single entries of the host's service table and leaves the rest, so a test can add a
    // fake stamp and still count listings. It takes a plain function pointer, which rules out
    // lambdas with captures.
    void use_services(void (*change)(PlatformServices *))
    {
        change(&host.platform().services);
    }
    // Puts the folder's modification time ten seconds back, as if it had
    // last changed a while ago.
    void settle_maps()
    {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        now.tv_sec -= 10;
        // The first entry is the access time and the second the modification time. The inode's
        // change time can't be set this way: the call moves it to now.
        const struct timespec times[2] = {now, now};
        ASSERT_EQ(utimensat(AT_FDCWD, host.folder().path("maps").c_str(), times, 0), 0);
    }
};

// One step in a chain: `want` is the whole list after this change and those before it. `apply` is
// a std::function because some of the changes capture a path.
struct FolderChange {
    const char *name;
    bool settled_before;       // the folder last changed a while ago
    std::function<bool(const TempFolder &)> apply;
    std::vector<std::string> want;
};

TEST_F(PickerListing, EveryChangeShowsOnTheNextFrame)
{
    add_maps({"alpha", "beta"});
    settle_maps();
    pick(5);
    int made = listings_made;
    pick(5);
    pick(5);
    EXPECT_EQ(listings_made, made) << "a folder that has not changed is read once";

    // The returned lambda keeps the bare pointer, so the path must outlive it, as string literals
    // do.
    auto write = [](const char *path) {
        return [path](const TempFolder &f) { return f.write_file(path, map_bytes(5, 6)); };
    };
    const FolderChange changes[] = {
        {"a map added", true, write("maps/gamma"), {"alpha", "beta", "gamma"}},
        // the folder's time may not move again within the same second or tick
        {"another at once", false, write("maps/delta"), {"alpha", "beta", "delta", "gamma"}},
        {"a map renamed", true,
         [](const TempFolder &f) { return rename(f.path("maps/beta").c_str(), f.path("maps/epsilon").c_str()) == 0; },
         {"alpha", "delta", "epsilon", "gamma"}},
        {"a map removed", true, [](const TempFolder &f) { return remove(f.path("maps/alpha").c_str()) == 0; },
         {"delta", "epsilon", "gamma"}},
        // a copying tool that puts the folder's old time back after adding a file
        {"an added map with the old time put back", true,
         [](const TempFolder &f) {
             // The times are taken before the file is added and put back afterwards. The
             // modification time then looks untouched, and only the change time, which utimensat
             // itself moves, still gives the new map away.
             struct stat before;
             if (stat(f.path("maps").c_str(), &before) != 0 || !f.write_file("maps/zeta", map_bytes(5, 6)))
                 return false;
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             return utimensat(AT_FDCWD, f.path("maps").c_str(), times, 0) == 0;
         },
         {"delta", "epsilon", "gamma", "zeta"}},
    };
    for (const FolderChange &c : changes) {
        SCOPED_TRACE(c.name);
        // Settling and then calling the picker gives it a listing it would go on using, so the
        // change has to break through that. Without this step the last listing was made just after
        // the previous change.
        if (c.settled_before) {
            ASSERT_NO_FATAL_FAILURE(settle_maps());
            pick(5);
        }
        ASSERT_TRUE(c.apply(host.folder()));
        EXPECT_EQ(listed(int(c.want.size())), c.want);
    }

    settle_maps();
    pick(5);
    made = listings_made;
    pick(5);
    EXPECT_EQ(listings_made, made) << "once settled again, the listing is kept again";
}

struct TrustCase {
    const char *name;
    bool settled_when_listed;
    bool stamp_moves, search_changes, stamp_fails;
    bool want_listing;
};

// The first row is the case where the listing is kept. Each other row differs from it in one
// condition, and that one alone must force a new listing.
const TrustCase kTrust[] = {
    {"the same settled stamp and search: kept", true, false, false, false, false},
    {"not settled when listed: a coarse clock could hide a change", false, false, false, false, true},
    {"the stamp moved by a nanosecond", true, true, false, false, true},
    {"another search text", true, false, true, false, true},
    {"no stamp: the folder cannot be examined", true, false, false, true, true},
};

TEST_F(PickerListing, ListsAgainWheneverTheStampCannotBeTrusted)
{
    add_maps({"alpha"});
    use_services([](PlatformServices *s) { s->folder_stamp = stamp_fake; });
    for (size_t i = 0; i < std::size(kTrust); i++) {
        const TrustCase &c = kTrust[i];
        SCOPED_TRACE(c.name);
        TextBox search = {};
        strcpy(search.text, "al");
        // a stamp of its own for each case, so that the first call lists
        fake_stamp = FolderStamp{1, 2, int64_t(1000 * (i + 1)), int64_t(1000 * (i + 1)), c.settled_when_listed};
        fake_stamp_ok = true;
        pick(5, &search);
        int made = listings_made;

        // Adding a bool moves the time by one nanosecond or not at all: in the third case from
        // 3000 to 3001.
        fake_stamp.modified_ns += c.stamp_moves;
        if (c.search_changes)
            strcpy(search.text, "alp");
        fake_stamp_ok = !c.stamp_fails;
        pick(5, &search);
        EXPECT_EQ(listings_made > made, c.want_listing);
        std::vector<std::string> want = {"alpha"};
        // Both "al" and "alp" match "alpha", so the list must read the same whether it was kept or
        // made again.
        EXPECT_EQ(listed(1, &search), want);
    }
}

// 4,100 names, from the last to the first.
char **list_many(const char *)
{
    enum { COUNT = 4100 };
    // calloc leaves the extra last entry null, which ends the list. The array and the names come
    // from the C heap, and the receiver owns them.
    char **names = static_cast<char **>(calloc(COUNT + 1, sizeof(char *)));
    for (int i = 0; i < COUNT; i++) {
        char name[16];
        snprintf(name, sizeof name, "map %04d", COUNT - 1 - i);
        names[i] = strdup(name);
    }
    return names;
}

TEST_F(PickerListing, MoreMapsThanRoomKeepsTheFirstInOrder)
{
    use_services([](PlatformServices *s) { s->list_directory = list_many; });
    // The list keeps 4096 names, so the scroll is pulled back to 4096 - 5 = 4091 and row 4 shows
    // "map 4095". As the names arrive in reverse, keeping the first 4096 unsorted would have lost
    // "map 0000" to "map 0003".
    app()->picker.scroll = 1000000;
    pick(5);
    EXPECT_EQ(clicked(4, 5), "map 4095");
    // a search still finds one beyond the room
    TextBox search = {};
    strcpy(search.text, "4099");
    app()->picker.scroll = 0;
    std::vector<std::string> want = {"map 4099"};
    EXPECT_EQ(listed(1, &search), want);
}

// Services that list a map whose file is not there, and a server that opens
// or does not.
char **list_ghost(const char *)
{
    char **names = static_cast<char **>(calloc(2, sizeof(char *)));
    names[0] = strdup("Ghost");
    return names;
}
// A made-up address that serves only for comparison. There is no object behind it, so a test that
// opens this server must also replace server_close.
Connection *const FAKE_SERVER = reinterpret_cast<Connection *>(0x5e);
Connection *open_server(NetAddress *out)
{
    out->game_id = 0xBEEF;
    out->port = 4913;
    return FAKE_SERVER;
}
Connection *fail_server(NetAddress *) { return nullptr; }
const char *server_error() { return "Couldn't find an available port."; }
void close_server(Connection *) {}

// Runs the whole selection screen through host frames instead of calling the picker, so that what
// follows a choice is tested too. The tests set the game mode and services first, run one frame on
// the screen and then choose.
class MapSelection : public Picker {
protected:
    void choose_first_map()
    {
        host.click(app()->graphics.aspect / 2, row_y(0));
        host.frame();
    }
};

TEST_F(MapSelection, AHotSeatGameStartsWithPlayerZero)
{
    ASSERT_TRUE(host.folder().write_file("maps/wide", map_bytes(60, 3)));
    app()->game.mode = MODE_HOT_SEAT;
    app()->screen = SCREEN_SELECT_MAP;
    strcpy(app()->picker.search_box.text, "wi");
    host.frame();
    choose_first_map();
    EXPECT_EQ(app()->screen, SCREEN_GAME);
    EXPECT_EQ(app()->game.width, 60);
    EXPECT_EQ(app()->game.controlled_player, 0);
    // Loading the map replaces the game's contents, as the width shows, but the mode chosen
    // earlier has to survive it.
    EXPECT_EQ(app()->game.mode, uint32_t(MODE_HOT_SEAT));
    EXPECT_STREQ(app()->picker.search_box.text, "");
}

TEST_F(MapSelection, AMissingMapLeadsBackToTheMainMenu)
{
    host.platform().services.list_directory = list_ghost;
    app()->screen = SCREEN_SELECT_MAP;
    host.frame();
    choose_first_map();
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "Map not found.");
    EXPECT_EQ(app()->error.return_screen, SCREEN_MAIN_MENU);
}

// The length 18 is passed along because the literal contains zero bytes, and a string built from
// the pointer alone would end at the first. Unlike a missing map, a broken one leads back to the
// list, where another can be chosen.
TEST_F(MapSelection, ABrokenMapIsReportedAndTheListStays)
{
    // version 7, readable by version 2: the version itself is refused
    ASSERT_TRUE(host.folder().write_file("maps/broken", std::string("\x07\0\0\0\x02\0\0\0\x02\x00\x05\0\x06\0\x96\0\x19\0", 18)));
    app()->screen = SCREEN_SELECT_MAP;
    host.frame();
    choose_first_map();
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "Error loading map: Version mismatch (7, expected 2).");
    host.press(KEY_ESCAPE);
    host.frame();
    EXPECT_EQ(app()->screen, SCREEN_SELECT_MAP);
}

TEST_F(MapSelection, ANewNameOnlyClearsTheSearch)
{
    add_maps({"duel"});
    app()->screen = SCREEN_SELECT_MAP;
    host.frame();
    app()->picker.search_box.focused = true;
    // No map matches this text, so Return yields a new name. This screen can only open maps that
    // exist, so it stays and empties the box to show the full list again.
    strcpy(app()->picker.search_box.text, "nothing");
    host.press(KEY_ENTER);
    host.frame();
    EXPECT_EQ(app()->screen, SCREEN_SELECT_MAP);
    EXPECT_STREQ(app()->picker.search_box.text, "");
}

TEST_F(MapSelection, AHostedGameOpensTheServer)
{
    add_maps({"duel"});
    host.platform().services.server_open = open_server;
    host.platform().services.server_close = close_server;
    app()->game.mode = MODE_NETWORK;
    app()->screen = SCREEN_SELECT_MAP;
    host.frame();
    choose_first_map();
    EXPECT_EQ(app()->screen, SCREEN_HOST);
    EXPECT_EQ(app()->link.server, FAKE_SERVER);
    EXPECT_EQ(app()->link.link_id, 0xBEEF);
    EXPECT_EQ(app()->link.local_address.port, 4913);
    EXPECT_EQ(app()->game.mode, uint32_t(MODE_NETWORK));
    // Either player may be the host's, so the test accepts 0 and 1.
    EXPECT_LT(app()->game.controlled_player, 2);
    host.press(KEY_ESCAPE);
    host.frame();
    EXPECT_EQ(app()->link.server, nullptr);
}

TEST_F(MapSelection, AServerThatWillNotOpenIsReported)
{
    add_maps({"duel"});
    host.platform().services.server_open = fail_server;
    // The null server says only that opening failed; the text on the error screen comes from
    // last_error.
    host.platform().services.last_error = server_error;
    app()->game.mode = MODE_NETWORK;
    app()->screen = SCREEN_SELECT_MAP;
    host.frame();
    choose_first_map();
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "Couldn't find an available port.");
    EXPECT_EQ(app()->error.return_screen, SCREEN_MAIN_MENU);
}

}  // namespace
