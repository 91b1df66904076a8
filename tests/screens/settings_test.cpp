/*
 * Loads and saves the four settings through settings.txt in a temporary folder and checks both the
 * struct and the exact text of the file. A load leaves an existing regular file untouched, while a
 * missing or odd one is answered with the defaults and an attempt to write them. Neither
 * settings_load nor settings_save takes a path, so the fixture's folder has to exist before they
 * run. Failed writes are provoked by a directory standing where the temporary file would go.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/test_host.h"

namespace {

// Shares its name with the settings type, which is why the member is spelled ::Settings.
class Settings : public testing::Test {
protected:
    std::string file() const
    {
        std::string text;
        EXPECT_TRUE(folder.read_file("settings.txt", &text));
        return text;
    }

    TempFolder folder;
    ::Settings settings = {};
};

TEST_F(Settings, MissingFileIsWrittenWithTheDefaults)
{
    settings_load(&settings);
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(settings.label_colors, 0);
    EXPECT_EQ(settings.text_size, 0);
    EXPECT_EQ(settings.show_previews, 1);
    EXPECT_EQ(file(), "fullscreen: 1\nlabel zelks: 0\ntext size: 0\npreviews: 1\n");
}

struct ReadCase {
    const char *name;
    // A std::string and not a C string, because the garbage case contains a zero byte.
    std::string content;
    uint8_t fullscreen, label_colors, text_size, show_previews;
};

// A key counts at the very start of a line and with a colon and a space right after it. Numbers
// keep their low 8 bits, so 257 and -255 both become 1. A text size of 3 turns into 0, whereas
// previews keeps its 7. In the long line the 255 x's fill one piece, so "previews: 0" opens the
// next and is read like a line of its own.
const ReadCase kRead[] = {
    {"all four", "fullscreen: 0\nlabel zelks: 1\ntext size: 2\npreviews: 0\n", 0, 1, 2, 0},
    {"any order, no final newline", "previews: 0\ntext size: 1\nfullscreen: 0", 0, 0, 1, 0},
    {"comment, no space, leading space",
     "# fullscreen: 0\nfullscreen:0\n fullscreen: 0\nfullscreen : 0\n", 1, 0, 0, 1},
    {"a key twice: the later wins", "label zelks: 1\nlabel zelks: 0\nlabel zelks: 3\n", 1, 3, 0, 1},
    {"low 8 bits", "text size: 257\n", 1, 0, 1, 1},
    {"seven stays seven", "previews: 7\n", 1, 0, 0, 7},
    {"blanks, sign, trailing junk", "text size:    +2 big\nlabel zelks: -255\n", 1, 1, 2, 1},
    {"no digits read as 0", "fullscreen: on\npreviews: \n", 0, 0, 0, 0},
    {"a huge number keeps its low bits", "previews: 99999999999999999999999\n", 1, 0, 0, 255},
    {"text size outside the table falls back to small", "text size: 3\n", 1, 0, 0, 1},
    {"unknown keys are ignored", "volume: 3\nFullscreen: 0\n", 1, 0, 0, 1},
    {"a long line arrives in 255-character pieces",
     std::string(255, 'x') + "previews: 0\n", 1, 0, 0, 0},
    {"garbage", std::string("\x01\xff\x00: 9\n\xfe\xfe", 10), 1, 0, 0, 1},
};

TEST_F(Settings, ReadsLeniently)
{
    for (const ReadCase &c : kRead) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.write_file("settings.txt", c.content));
        // The struct is not reset between cases, so the load itself must put the defaults back:
        // "all four" leaves label_colors at 1, and the next case has no such line but expects 0.
        settings_load(&settings);
        EXPECT_EQ(settings.fullscreen, c.fullscreen);
        EXPECT_EQ(settings.label_colors, c.label_colors);
        EXPECT_EQ(settings.text_size, c.text_size);
        EXPECT_EQ(settings.show_previews, c.show_previews);
        // reading never rewrites an existing file
        EXPECT_EQ(file(), c.content);
    }
}

// Only the first 64 KiB of a file the game never wrote is read.
TEST_F(Settings, AHugeFileIsReadOnlyAsFarAsTheBound)
{
    // 12 bytes of previews, 65522 of junk and a newline put "fullscreen: 0" at offset 65535, one
    // below 65536, and that line still counts. The label line lies more than a mebibyte further on
    // and does not.
    std::string junk(65536 - 14, '#');  // one line, broken into pieces, just short of the bound
    ASSERT_TRUE(folder.write_file("settings.txt", "previews: 0\n" + junk + "\nfullscreen: 0\n" +
                                                  std::string(1 << 20, 'x') + "\nlabel zelks: 1\n"));
    settings_load(&settings);
    EXPECT_EQ(settings.show_previews, 0);
    EXPECT_EQ(settings.fullscreen, 0);
    EXPECT_EQ(settings.label_colors, 0);
}

// What is no regular file counts as unreadable: the defaults, and a settings
// file in its place, never a wait for a FIFO's writer or an endless read.
TEST_F(Settings, NoRegularFileGivesTheDefaultsAndIsReplaced)
{
    for (const OddFile &odd : ODD_FILES) {
        SCOPED_TRACE(odd.name);
        // The round before left a regular file here, and odd.make needs the name free.
        remove(folder.path("settings.txt").c_str());
        ASSERT_TRUE(odd.make(folder.path("settings.txt").c_str()));
        // Zeroed again so that the ones expected below come from this load.
        settings = {};
        settings_load(&settings);
        EXPECT_EQ(settings.fullscreen, 1);
        EXPECT_EQ(settings.show_previews, 1);
        EXPECT_EQ(file(), "fullscreen: 1\nlabel zelks: 0\ntext size: 0\npreviews: 1\n");
    }
}

TEST_F(Settings, SaveWritesTheValuesAsTheyAre)
{
    ASSERT_TRUE(folder.write_file("settings.txt", "previews: 7\nfullscreen: 0\n"));
    settings_load(&settings);
    EXPECT_TRUE(settings_save(&settings));
    EXPECT_EQ(file(), "fullscreen: 0\nlabel zelks: 0\ntext size: 0\npreviews: 7\n");
}

TEST_F(Settings, AFailedWriteKeepsTheOldFileAndTheValues)
{
    const std::string good = "fullscreen: 0\nlabel zelks: 1\ntext size: 1\npreviews: 1\n";
    ASSERT_TRUE(folder.write_file("settings.txt", good));
    settings_load(&settings);
    // the temporary file's place is taken, so nothing can be written
    ASSERT_EQ(mkdir(folder.path(".settings.txt.saving").c_str(), 0777), 0);

    settings.show_previews = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(settings_save(&settings));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! Failed to write settings.\n");
    EXPECT_EQ(file(), good);
    // A failed save does not roll back the struct: memory keeps the new 0 while the file still
    // says 1.
    EXPECT_EQ(settings.show_previews, 0);
    EXPECT_EQ(settings.label_colors, 1);
}

TEST_F(Settings, UnwritableFolderLeavesTheDefaultsInMemory)
{
    ASSERT_EQ(mkdir(folder.path(".settings.txt.saving").c_str(), 0777), 0);
    testing::internal::CaptureStdout();
    settings_load(&settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! Failed to write settings.\n");
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(settings.show_previews, 1);
    std::string text;
    EXPECT_FALSE(folder.read_file("settings.txt", &text));
}

}  // namespace
