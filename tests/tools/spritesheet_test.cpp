/*
 * Guards the sprite sheet from three sides. The generator is run as a separate process, and its
 * output and refusals are compared with what is expected. The fixture reads the committed BMP as
 * raw bytes, without an image library: SetUp takes offset, width and height from the header before
 * each test, and the pixel helpers work from those. The picture rectangles in one shared table
 * drive these pixel tests, so moving a picture means changing its row there. The last tests call
 * file_write_replacing directly and force it to fail.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/test_host.h"
#include "tools/spritesheet/spritesheet.h"

namespace {

// Where the game samples each picture, in the order of its sprite ids.
struct PictureCase {
    // The key that picture() looks up, so tests must spell it exactly as here.
    const char *name;
    // In pixels from the sheet's lower-left corner, as pixel() counts them.
    int x, y, width, height;
};

// The table reaches right to 450 + 128 = 578 and up to 400 + 256 = 656; the header test's smallest
// width and height come from these two sums.
const PictureCase kPictures[] = {
    {"zelk", 20, 20, 256, 256},
    {"object", 20, 400, 256, 256},
    {"move", 20, 290, 250, 100},
    {"attack", 280, 290, 250, 100},
    {"box", 300, 20, 128, 128},
    {"box checked", 450, 20, 128, 128},
    {"arrow", 300, 160, 128, 128},
};

// A name that is not in the table ends the whole test program, since there is no row to return a
// reference to.
const PictureCase &picture(const char *name)
{
    for (const PictureCase &c : kPictures)
        if (std::string(c.name) == name)
            return c;
    abort();
}

// Reads four bytes, lowest first: 00 00 ff 00 gives 0x00ff0000. The caller must make sure that
// offset + 4 lies within the string.
uint32_t le32(const std::string &bytes, size_t offset)
{
    const unsigned char *b = (const unsigned char *)bytes.data() + offset;
    // The top byte is made unsigned before the shift, because 0xff << 24 does not fit a signed
    // int.
    return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
}

// The names of the files in a folder.
std::vector<std::string> names_in(const TempFolder &folder)
{
    // The iterator promises no order. That is enough here, as callers expect either no name or a
    // single one.
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
        out.push_back(entry.path().filename().string());
    return out;
}

// Runs make_spritesheet with the arguments; returns its exit status and what
// it printed on standard error.
int run_tool(const std::string &arguments, const TempFolder &folder, std::string *errors)
{
    // The shell splits the arguments at spaces, which is how one string can stand for no argument,
    // one or two. Paths in it therefore must not contain spaces.
    std::string command = std::string(MAKE_SPRITESHEET) + " " + arguments + " 2>" + folder.path("errors.txt");
    int status = system(command.c_str());
    *errors = file_content(folder.path("errors.txt"));
    // Removed so that names_in() afterwards sees just what the tool itself left in the folder.
    std::filesystem::remove(folder.path("errors.txt"));
    // -1 means that the tool did not exit by itself, for instance because a signal ended it; no
    // exit status can equal it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakeSpritesheet, CommittedSheetIsWhatTheToolDrawsNow)
{
    TempFolder folder;
    std::string errors;
    ASSERT_EQ(run_tool(folder.path("sheet.bmp"), folder, &errors), 0) << errors;
    std::string drawn = file_content(folder.path("sheet.bmp"));
    std::string committed = file_content(std::string(source_folder()) + "/assets/spritesheet.bmp");
    // Must hold before the loop, which indexes both strings by the length of the first.
    ASSERT_EQ(drawn.size(), committed.size());
    // Counting the differences makes a failure print one number instead of two whole binary files.
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); i++)
        differing += drawn[i] != committed[i];
    EXPECT_EQ(differing, 0u) << "assets/spritesheet.bmp is stale: redraw it with "
                                "`cmake --build build --target spritesheet` and commit it";
}

struct ToolErrorCase {
    const char *arguments;  // "@" stands for the temporary folder
    int status;
    // The whole of standard error, compared exactly; "@" is replaced here too.
    const char *message;
};

const ToolErrorCase kToolErrors[] = {
    {"", 2, "usage: make_spritesheet OUTPUT.bmp\n"},
    {"@/a.bmp @/b.bmp", 2, "usage: make_spritesheet OUTPUT.bmp\n"},
    {"@/missing/sheet.bmp", 1, "make_spritesheet: can't write @/missing/sheet.bmp: No such file or directory\n"},
};

// Replaces each "@" in its own copy of the text. The search starts over after each replacement, so
// the folder's path must not contain an "@".
std::string with_folder(std::string text, const TempFolder &folder)
{
    for (size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder.path());
    return text;
}

TEST(MakeSpritesheet, BadArgumentsAreRefusedWithAMessageAndWriteNothing)
{
    for (const ToolErrorCase &c : kToolErrors) {
        SCOPED_TRACE(c.arguments);
        // A new folder for each case, so that nothing left by one case can hide or fake a result
        // in the next.
        TempFolder folder;
        std::string errors;
        EXPECT_EQ(run_tool(with_folder(c.arguments, folder), folder, &errors), c.status);
        EXPECT_EQ(errors, with_folder(c.message, folder));
        EXPECT_TRUE(names_in(folder).empty());
    }
}

// The sheet as the game reads it: only the fields it looks at.
class CommittedSheet : public testing::Test {
protected:
    // Runs before each test of the fixture. A failed ASSERT here keeps the test's body from
    // running, so the tests can rely on a positive size and on pixel data that is all present.
    void SetUp() override
    {
        bytes = file_content(std::string(source_folder()) + "/assets/spritesheet.bmp");
        // The last header field that each sheet needs is the four bytes at 26, which end at 30.
        ASSERT_GE(bytes.size(), 30u);
        offset = le32(bytes, 10);
        // Both sizes are signed in the format, and a negative height means rows stored top-down.
        // The checks below refuse that, as pixel() counts rows from the bottom.
        width = (int32_t)le32(bytes, 18);
        height = (int32_t)le32(bytes, 22);
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        // Makes each pixel() inside the sheet a read within the bytes.
        ASSERT_GE(bytes.size(), offset + (size_t)width * height * 4);
    }

    // (x, y) from the lower-left corner; bytes blue, green, red, alpha
    const unsigned char *pixel(int x, int y) const
    {
        // Four-byte pixels need no padding at the end of a row, so rows follow each other
        // directly. In a sheet 578 wide, (20, 20) lies (20 * 578 + 20) * 4 = 46320 bytes after the
        // offset.
        return (const unsigned char *)bytes.data() + offset + ((size_t)y * width + x) * 4;
    }
    int alpha(int x, int y) const { return pixel(x, y)[3]; }

    // The far edges are exclusive: a picture at 20 that is 256 wide covers columns 20 to 275.
    bool inside_a_picture(int x, int y) const
    {
        for (const PictureCase &c : kPictures)
            if (x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height)
                return true;
        return false;
    }

    // How many of the picture's pixels pass `test`(x, y, bytes), (x, y) from
    // its lower-left corner.
    template <class Test>
    int count(const PictureCase &c, Test test) const
    {
        // The test's result is added as 0 or 1. It gets coordinates within the picture, while
        // pixel() needs them within the sheet.
        int n = 0;
        for (int y = 0; y < c.height; y++)
            for (int x = 0; x < c.width; x++)
                n += test(x, y, pixel(c.x + x, c.y + y));
        return n;
    }

    // the picture's column with the most solid pixels, from its left edge
    int fullest_column(const PictureCase &c) const
    {
        // Starting at -1 lets column 0 win even when it is empty. Later columns must have strictly
        // more, so the leftmost wins a tie.
        int best = 0, best_count = -1;
        for (int x = 0; x < c.width; x++) {
            int count = 0;
            for (int y = 0; y < c.height; y++)
                count += alpha(c.x + x, c.y + y) >= 128;
            if (count > best_count)
                best = x, best_count = count;
        }
        return best;
    }

    std::string bytes;
    uint32_t offset = 0;
    int32_t width = 0, height = 0;
};

TEST_F(CommittedSheet, HeaderHoldsWhatTheGameAndImageViewersRead)
{
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(le32(bytes, 2), bytes.size());
    // Two 16-bit fields are read at once: planes in the low half and bits per pixel in the high
    // half, together 0x00200001.
    EXPECT_EQ(le32(bytes, 26) >> 16, 32u) << "bits per pixel";
    EXPECT_EQ(le32(bytes, 26) & 0xffff, 1u) << "planes";
    EXPECT_GE(width, 578);
    EXPECT_GE(height, 656);
    EXPECT_LE((int64_t)width * height, 1048576);
    // Stricter than SetUp, which allows extra bytes after the pixels.
    EXPECT_EQ(bytes.size(), offset + (size_t)width * height * 4);

    // a header with masks, so that viewers find alpha where the game does
    uint32_t header_size = le32(bytes, 14);
    // The version 4 and version 5 header sizes. The older 40-byte header has no alpha mask, so the
    // fields read below would not mean the same there.
    ASSERT_TRUE(header_size == 108 || header_size == 124) << header_size;
    EXPECT_EQ(le32(bytes, 30), 3u) << "compression: bit fields";
    EXPECT_EQ(le32(bytes, 54), 0x00ff0000u) << "red mask";
    EXPECT_EQ(le32(bytes, 58), 0x0000ff00u) << "green mask";
    EXPECT_EQ(le32(bytes, 62), 0x000000ffu) << "blue mask";
    EXPECT_EQ(le32(bytes, 66), 0xff000000u) << "alpha mask";
    // The pixels start after the 14-byte file header and the info header, so at 122 or 138 at the
    // earliest.
    EXPECT_GE(offset, 14 + header_size);
}

TEST_F(CommittedSheet, EveryPictureIsSolidWithSoftEdgesAndATransparentBorder)
{
    const int BORDER = 2;
    for (const PictureCase &c : kPictures) {
        SCOPED_TRACE(c.name);
        // At least a tenth of the area must be opaque: 6553 pixels of a 256 x 256 picture, 2500 of
        // a 250 x 100 one.
        EXPECT_GE(count(c, [](int, int, const unsigned char *p) { return p[3] == 255; }),
                  c.width * c.height / 10);
        EXPECT_GE(count(c, [](int, int, const unsigned char *p) { return p[3] > 0 && p[3] < 255; }), 100)
            << "anti-aliased edges";
        EXPECT_EQ(count(c, [&](int x, int y, const unsigned char *p) {
                      // For a width of 128 the margin is columns 0, 1, 126 and 127.
                      bool border = x < BORDER || y < BORDER || x >= c.width - BORDER || y >= c.height - BORDER;
                      return border && p[3] != 0;
                  }), 0) << "pixels drawn in the margin";
    }
}

TEST_F(CommittedSheet, NothingIsDrawnOutsideThePictures)
{
    int drawn = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            drawn += !inside_a_picture(x, y) && alpha(x, y) != 0;
    EXPECT_EQ(drawn, 0);
}

TEST_F(CommittedSheet, PicturesAreGreySoThatTheTintGivesTheColour)
{
    for (const PictureCase &c : kPictures) {
        SCOPED_TRACE(c.name);
        // Fully transparent pixels are skipped, as their colour never shows.
        EXPECT_EQ(count(c, [](int, int, const unsigned char *p) {
                      return p[3] != 0 && (p[0] != p[1] || p[1] != p[2]);
                  }), 0);
    }
    // board pieces are mostly light, or the player colour would not read
    for (const char *name : {"zelk", "object"}) {
        SCOPED_TRACE(name);
        const PictureCase &c = picture(name);
        int solid = count(c, [](int, int, const unsigned char *p) { return p[3] == 255; });
        // One channel is enough for brightness, because the loop above has checked that all three
        // are equal.
        int light = count(c, [](int, int, const unsigned char *p) { return p[3] == 255 && p[0] >= 160; });
        EXPECT_GE(light, solid * 6 / 10);
    }
}

TEST_F(CommittedSheet, PicturesFaceTheWayTheGameDrawsThem)
{
    // the move arrow's head, its fullest part, is toward the target on the right
    const PictureCase &move = picture("move");
    // Past column 125 of 250 for this one; the editor's arrow below must stay under column 64 of
    // 128.
    EXPECT_GT(fullest_column(move), move.width / 2);
    // the editor's arrow points left
    const PictureCase &arrow = picture("arrow");
    EXPECT_LT(fullest_column(arrow), arrow.width / 2);

    // rows run bottom-up: the soft black ground shadows lie under the pieces
    for (const char *name : {"zelk", "object"}) {
        SCOPED_TRACE(name);
        const PictureCase &c = picture(name);
        // Counts the pixels that are both nearly black and partly transparent in one half of the
        // picture.
        auto shadow_in = [&](bool lower_half) {
            return count(c, [&](int, int y, const unsigned char *p) {
                return p[3] > 0 && p[3] < 255 && p[0] < 20 && (y < c.height / 2) == lower_half;
            });
        };
        // The added 500 asks for a real shadow even when the upper half has none. With 20 such
        // pixels above, more than 700 must lie below.
        EXPECT_GT(shadow_in(true), 10 * shadow_in(false) + 500);
    }
}

TEST_F(CommittedSheet, CheckedBoxAndAttackArrowStandApartFromTheirTwins)
{
    // Both pictures of a pair must have the same size, as the loop walks the first one's area and
    // reads the second at the same place.
    struct Twins {
        const char *a, *b;
    };
    for (Twins t : {Twins{"box", "box checked"}, Twins{"move", "attack"}}) {
        SCOPED_TRACE(t.b);
        const PictureCase &a = picture(t.a), &b = picture(t.b);
        int differing = count(a, [&](int x, int y, const unsigned char *p) {
            const unsigned char *q = pixel(b.x + x, b.y + y);
            // The bytes are promoted to int before the subtraction, so a negative difference is
            // right and abs() applies.
            return abs(p[3] - q[3]) > 128 || abs(p[0] - q[0]) > 128;
        });
        EXPECT_GE(differing, a.width * a.height / 10);
    }
}

TEST(FileWriteReplacing, ReplacesAnOlderLongerFileWhole)
{
    TempFolder folder;
    std::string path = folder.path("sheet.bmp");
    // The unnamed stream closes at the end of this statement, so all 5000 bytes are in the file
    // before it is replaced. Overwriting without truncating would leave 4995 of them behind.
    std::ofstream(path) << std::string(5000, 'x');
    const std::vector<uint8_t> bytes = {'B', 'M', 1, 2, 3};
    std::string error;
    ASSERT_TRUE(file_write_replacing(path.c_str(), bytes, &error)) << error;
    EXPECT_EQ(file_content(path), "BM\x01\x02\x03");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"sheet.bmp"});
}

// Keeps files from growing past `bytes` while it lives, as a full disk would;
// the signal is ignored so that the write fails instead of ending the test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Ignored before the limit is set, and restored after it is lifted, so the limit is never
        // in force with a handler that ends the process.
        previous_handler_ = signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit is lowered. The hard one stays, so that the destructor may raise the
        // soft one again.
        rlimit limit = {bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previous_handler_);
    }

private:
    rlimit previous_;
    void (*previous_handler_)(int);
};

struct FailedWriteCase {
    const char *name;
    bool target_is_folder;
    // In bytes; RLIM_INFINITY leaves the write unlimited, so that the folder alone makes it fail.
    rlim_t file_size_limit;
    const char *error_end;  // after the path
};

// The endings are the system's own error texts. Passing a size limit is reported as "File too
// large", not as a full disk.
const FailedWriteCase kFailedWrites[] = {
    {"disk full", false, 4096, ": File too large"},
    {"target is a folder", true, RLIM_INFINITY, ": Is a directory"},
};

TEST(FileWriteReplacing, FailedWritesKeepWhatWasThereAndLeaveNoTemporary)
{
    const std::string old_content = "the good old sheet";
    // 1 MiB, far above the 4096 bytes that the first case allows.
    const std::vector<uint8_t> bytes(1 << 20, 7);
    for (const FailedWriteCase &c : kFailedWrites) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder.path("sheet.bmp");
        if (c.target_is_folder)
            std::filesystem::create_directory(path);
        else
            std::ofstream(path) << old_content;
        std::string error;
        bool written;
        {
            // Lives for this one call, so that the limit is gone before the checks print or read
            // anything.
            FileSizeLimit limit(c.file_size_limit);
            written = file_write_replacing(path.c_str(), bytes, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find(path + c.error_end), std::string::npos) << error;
        if (c.target_is_folder)
            EXPECT_TRUE(std::filesystem::is_directory(path));
        else
            EXPECT_EQ(file_content(path), old_content);
        // One entry named sheet.bmp is right in both cases, be it the old file or the folder.
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"sheet.bmp"});
    }
}

}  // namespace
