// The map editor's prompts: saving, opening, a new map, and what a failed
// open or save must leave alone.
#include <errno.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/screens/editor_fixture.h"

namespace {

class EditorPrompts : public EditorTest {
protected:
    // Untitled, Ctrl+S, a name typed and Return.
    void save_as(const char *name)
    {
        chord(KEY_S, true);
        ASSERT_EQ(editor()->dialog, DIALOG_SAVE_AS);
        type(name);
        key(KEY_ENTER);
    }
    // Ctrl+O, a name typed and Return.
    void open(const char *name)
    {
        chord(KEY_O);
        ASSERT_EQ(editor()->dialog, DIALOG_OPEN);
        type(name);
        key(KEY_ENTER);
    }
    // Some painting: a hole, an object, a zelk of player 1.
    void paint()
    {
        key(KEY_T);
        click_hex(2, 2, MOUSE_RIGHT);
        key(KEY_B);
        click_hex(2, 3);
        key(KEY_2);
        click_hex(1, 3);
    }
    void escape() { key(KEY_ESCAPE); }
};

TEST_F(EditorPrompts, SavingAnUntitledMapAsksForAName)
{
    paint();
    ASSERT_TRUE(editor()->unsaved_changes);
    chord(KEY_S);
    EXPECT_EQ(editor()->dialog, DIALOG_SAVE_AS);
    EXPECT_TRUE(editor()->name_box.focused);
    EXPECT_STREQ(editor()->name_box.text, "");

    // the filter and the 15 characters hold whatever is typed
    type("Made/here?!");
    type(" in the editor, really");
    EXPECT_STREQ(editor()->name_box.text, "");  // each text refused whole
    type("Made here");
    type(" and there and everywhere");
    EXPECT_STREQ(editor()->name_box.text, "Made here and t");
    key(KEY_ENTER);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_STREQ(editor()->map_name, "Made here and t");
    EXPECT_FALSE(editor()->unsaved_changes);
    std::unique_ptr<Game> saved = load("Made here and t");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(same_map(*saved, *game()));
    EXPECT_EQ(saved->tiles[2 * 5 + 2], 0);
    EXPECT_EQ(saved->objects[3 * 5 + 2], 1);

    // with a name, Ctrl+S saves at once
    key(KEY_1);
    click_hex(2, 4);
    ASSERT_TRUE(editor()->unsaved_changes);
    chord(KEY_S);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_FALSE(editor()->unsaved_changes);
    saved = load("Made here and t");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(same_map(*saved, *game()));
}

TEST_F(EditorPrompts, ReturnOnAnEmptyNameSavesNothing)
{
    save_as("First");
    paint();
    chord(KEY_S, true);
    ASSERT_EQ(editor()->dialog, DIALOG_SAVE_AS);
    key(KEY_ENTER);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_STREQ(editor()->map_name, "First");
    EXPECT_TRUE(editor()->unsaved_changes);
    std::unique_ptr<Game> first = load("First");
    ASSERT_TRUE(first);
    EXPECT_FALSE(same_map(*first, *game()));
}

TEST_F(EditorPrompts, AnExistingNameAsksBeforeItIsOverwritten)
{
    save_as("Taken");
    std::string before = file("Taken");
    paint();

    // typed, and then clicked in the list: both ask
    for (bool typed : {true, false}) {
        SCOPED_TRACE(typed);
        chord(KEY_S, true);
        if (typed) {
            type("Taken");
            key(KEY_ENTER);
        } else {
            click_row(0);
        }
        EXPECT_EQ(editor()->dialog, DIALOG_OVERWRITE);
        EXPECT_STREQ(editor()->pending_name, "Taken");
        click_at(no());
        EXPECT_EQ(editor()->dialog, DIALOG_NONE);
        EXPECT_EQ(file("Taken"), before);
        EXPECT_TRUE(editor()->unsaved_changes);
    }

    // a click beside the buttons answers nothing; "Yes" saves
    strcpy(editor()->map_name, "Other");
    chord(KEY_S, true);
    type("Taken");
    key(KEY_ENTER);
    click_at(Vec2{app()->graphics.aspect / 2, 0.4f});
    EXPECT_EQ(editor()->dialog, DIALOG_OVERWRITE);
    click_at(yes());
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_STREQ(editor()->map_name, "Taken");
    EXPECT_FALSE(editor()->unsaved_changes);
    std::unique_ptr<Game> saved = load("Taken");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(same_map(*saved, *game()));
}

TEST_F(EditorPrompts, ANewMapAsksFirstWhenThereAreChanges)
{
    paint();
    std::unique_ptr<Game> painted(new Game(*game()));
    chord(KEY_N);
    EXPECT_EQ(editor()->dialog, DIALOG_UNSAVED);
    // the next key closes the notice and does nothing else
    key(KEY_B);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_EQ(editor()->tool, TOOL_ZELKS);
    EXPECT_TRUE(same_map(*painted, *game()));

    // so does a click, which paints nothing
    chord(KEY_N);
    ASSERT_EQ(editor()->dialog, DIALOG_UNSAVED);
    click_hex(3, 3);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_EQ(zelk_at(game(), HexPos{3, 3}), nullptr);

    // Ctrl+Shift+N discards at once
    strcpy(editor()->turn_points_box.text, "700");
    strcpy(editor()->map_name, "Somewhere");
    chord(KEY_N, true);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_FALSE(editor()->unsaved_changes);
    EXPECT_STREQ(editor()->map_name, "");
    EXPECT_STREQ(editor()->turn_points_box.text, "150");
    EXPECT_STREQ(editor()->increment_box.text, "25");
    std::unique_ptr<Game> fresh(new Game());
    game_init_default(fresh.get());
    EXPECT_TRUE(same_map(*fresh, *game()));

    // and without changes Ctrl+N needs no Shift
    editor_resize(app(), 1, 0, 0, 0);
    chord(KEY_N);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_EQ(game()->width, 5);
}

TEST_F(EditorPrompts, OpeningAMapReplacesTheOneEdited)
{
    std::unique_ptr<Game> corridor(new Game());
    game_init_default(corridor.get());
    corridor->width = 7;
    corridor->height = 2;
    corridor->turn_points = 400;
    corridor->turn_points_increment = -30;
    memset(corridor->tiles, 1, 14);
    corridor->zelk_count = 2;
    corridor->zelks[0] = Zelk{{0, 0}, {0, 0}, 0, 0};
    corridor->zelks[1] = Zelk{{6, 1}, {0, 0}, 1, 0};
    ASSERT_TRUE(write_map("Corridor", *corridor));

    paint();
    open("Corridor");
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_STREQ(editor()->map_name, "Corridor");
    EXPECT_TRUE(same_map(*corridor, *game()));
    EXPECT_STREQ(editor()->turn_points_box.text, "400");
    EXPECT_STREQ(editor()->increment_box.text, "-30");
    EXPECT_TRUE(editor()->unsaved_changes);  // opening leaves the marker alone

    // a typed name that is not listed empties the box and keeps the prompt
    open("Nowhere");
    EXPECT_EQ(editor()->dialog, DIALOG_OPEN);
    EXPECT_STREQ(editor()->name_box.text, "");
    key(KEY_ENTER);  // nor does an empty name close it
    EXPECT_EQ(editor()->dialog, DIALOG_OPEN);
    click_row(0);
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
}

// A listing that names a map whose file has gone.
char **list_ghost(const char *)
{
    char **names = static_cast<char **>(calloc(2, sizeof(char *)));
    names[0] = strdup("Ghost");
    return names;
}

TEST_F(EditorPrompts, AMissingMapIsReportedAndThePromptStays)
{
    host.platform().services.list_directory = list_ghost;
    chord(KEY_O);
    click_row(0);
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_STREQ(app()->error.text, "Map Ghost does not exist.");
    EXPECT_FALSE(app()->error.internal);
    escape();
    EXPECT_EQ(app()->screen, SCREEN_EDITOR);
    EXPECT_EQ(editor()->dialog, DIALOG_OPEN);
    escape();  // the prompt and the tool go together
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_EQ(app()->screen, SCREEN_EDITOR);
}

// A file the reader refuses: one tile of type 7.
std::string broken_map()
{
    std::unique_ptr<Game> map(new Game());
    game_init_default(map.get());
    map->tiles[3] = 7;
    std::string bytes(MAP_SAVE_BUFFER_SIZE, '\0');
    ByteWriter w = byte_writer(&bytes[0], bytes.size());
    game_write(&w, map.get(), 0);
    bytes.resize(size_t(writer_length(&w)));
    return bytes;
}

TEST_F(EditorPrompts, AFailedOpenKeepsTheMapBeingEdited)
{
    ASSERT_TRUE(host.folder().write_file("maps/Broken", broken_map()));
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "with unsaved changes" : "saved");
        const char *name = edited ? "Edited" : "Good";
        editor_start(app());
        frame();
        paint();
        save_as(name);
        std::string good = file(name);
        if (edited) {
            key(KEY_1);
            click_hex(3, 0);
            click_at(Vec2{app()->graphics.aspect - 0.1f, 0.95f});
            type("7");
            key(KEY_ENTER);
        }
        std::unique_ptr<Game> before(new Game(*game()));
        std::string points = editor()->turn_points_box.text;
        bool unsaved = editor()->unsaved_changes;

        open("Broken");
        EXPECT_EQ(app()->screen, SCREEN_ERROR);
        EXPECT_STREQ(app()->error.text, "Error loading map: Invalid tile type: 7.");
        escape();
        EXPECT_EQ(app()->screen, SCREEN_EDITOR);
        EXPECT_EQ(editor()->dialog, DIALOG_OPEN);
        EXPECT_TRUE(same_map(*before, *game()));
        EXPECT_STREQ(editor()->map_name, name);
        EXPECT_EQ(editor()->turn_points_box.text, points);
        EXPECT_EQ(editor()->unsaved_changes, unsaved);

        escape();
        chord(KEY_S);
        if (!edited) {
            EXPECT_EQ(file(name), good);  // byte for byte
        } else {
            // the edits survive into the file, the typed points with them
            std::unique_ptr<Game> saved = load(name);
            ASSERT_TRUE(saved);
            before->turn_points = 1507;
            EXPECT_TRUE(same_map(*before, *saved));
        }
    }
}

TEST_F(EditorPrompts, ASaveThatCannotFitKeepsTheOldFile)
{
    save_as("Keep");
    std::string before = file("Keep");
    // 100 x 100 with 10,000 zelks needs more than the save buffer holds
    game()->width = game()->height = MAX_GRID_SIZE;
    memset(game()->tiles, 1, MAX_CELLS);
    game()->zelk_count = 0;
    for (uint16_t i = 0; i < MAX_ZELKS; i++)
        game()->zelks[game()->zelk_count++] = Zelk{{uint16_t(i % 100), uint16_t(i / 100)}, {0, 0}, 0, 0};
    editor()->unsaved_changes = true;
    chord(KEY_S);
    EXPECT_EQ(app()->screen, SCREEN_ERROR);
    EXPECT_EQ(strncmp(app()->error.text, "Error saving map: Ran out of space", 34), 0) << app()->error.text;
    EXPECT_EQ(file("Keep"), before);
    EXPECT_FALSE(exists(".Keep.saving"));
    escape();
    EXPECT_EQ(app()->screen, SCREEN_EDITOR);
    EXPECT_TRUE(editor()->unsaved_changes);
    EXPECT_EQ(game()->zelk_count, uint32_t(MAX_ZELKS));
}

// A small file system of the test's own over maps/, in a mount namespace
// of its own, so that nothing outside the test sees it; gone again with
// the object, before the test's folder is removed.
class SmallDisk {
public:
    explicit SmallDisk(const std::string &at) : at_(at)
    {
        mounted_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("zelks-test", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Writes a file until no byte more fits.
    void fill(const char *path) const
    {
        FILE *file = fopen(path, "wb");
        ASSERT_NE(file, nullptr);
        char block[4096] = {0};
        for (int i = 0; i < 64 && fwrite(block, 1, sizeof block, file) == sizeof block && fflush(file) == 0; i++) {
        }
        fclose(file);
    }
    bool make_read_only() const
    {
        return mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    std::string at_;
    bool mounted_;
};

// A save on a full disk or a read-only one says why, with the map's name,
// and leaves the map that was saved before as it was.
TEST_F(EditorPrompts, ASaveThatTheDiskRefusesSaysWhyAndKeepsTheOldFile)
{
    SmallDisk disk(host.folder().path("maps"));
    if (!disk.mounted())
        GTEST_SKIP() << "a file system of the test's own needs root: " << strerror(errno);
    save_as("Big");
    ASSERT_EQ(app()->screen, SCREEN_EDITOR) << app()->error.text;
    std::string before = file("Big");

    struct Case {
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {"full", "Couldn't save Big: no space left on the disk."},
        {"read-only", "Couldn't save Big: the disk is read-only."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (strcmp(c.name, "full") == 0)
            disk.fill(host.folder().path("maps/filler").c_str());
        else
            ASSERT_TRUE(disk.make_read_only()) << strerror(errno);
        paint();
        chord(KEY_S);
        EXPECT_EQ(app()->screen, SCREEN_ERROR);
        EXPECT_STREQ(app()->error.text, c.message);
        EXPECT_EQ(file("Big"), before);
        EXPECT_FALSE(exists(".Big.saving"));
        escape();
        EXPECT_EQ(app()->screen, SCREEN_EDITOR);
        EXPECT_TRUE(editor()->unsaved_changes);
    }
}

TEST_F(EditorPrompts, EscapeClosesThePromptAndTheToolThenTheToolThenTheEditor)
{
    key(KEY_T);
    click_hex(2, 2, MOUSE_RIGHT);
    chord(KEY_O);
    escape();
    EXPECT_EQ(editor()->dialog, DIALOG_NONE);
    EXPECT_EQ(editor()->tool, TOOL_NONE);
    key(KEY_B);
    escape();
    EXPECT_EQ(editor()->tool, TOOL_NONE);
    EXPECT_FALSE(app()->quit_prompt);
    escape();  // unsaved: the quit prompt asks
    EXPECT_TRUE(app()->quit_prompt);
    EXPECT_EQ(app()->screen, SCREEN_EDITOR);
    key(KEY_SPACE);  // any other key cancels
    EXPECT_FALSE(app()->quit_prompt);
    escape();
    escape();
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);

    // saved, the first Escape without a tool leaves at once
    open_editor();
    escape();
    EXPECT_EQ(app()->screen, SCREEN_MAIN_MENU);
}

}  // namespace
