// The game's icon: the committed PNG files are what make_icons draws now, and
// every size shows the same blue zelk on a clear ground.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/test_host.h"
#include "tools/icon/icon.h"

namespace {

// Inside this namespace the name hides the function of the same signature declared in
// tests/test_host.h. A file that cannot be opened gives an empty string.
std::string file_content(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<int> icon_sizes()
{
    std::vector<int> sizes;
    std::istringstream in(ICON_SIZES);
    // Sizes are separated by white space, and reading stops at the first word that is not a
    // number.
    for (int size; in >> size;)
        sizes.push_back(size);
    return sizes;
}

std::string committed_icons() { return std::string(source_folder()) + "/desktop/icons"; }

// Runs make_icons; returns its exit status and what it printed on standard error.
int make_icons(const std::string &arguments, const TempFolder &folder, std::string *errors)
{
    // The quotes keep a folder path with spaces in one piece for the shell.
    std::string command = std::string(MAKE_ICONS) + " " + arguments + " 2>'" + folder.path("errors.txt") + "'";
    int status = system(command.c_str());
    folder.read_file("errors.txt", errors);
    // The capture file lies in the folder under test, so it must go before a caller checks that
    // nothing was written there.
    remove(folder.path("errors.txt").c_str());
    // A tool ended by a signal has no exit status and gives -1, which matches neither expected
    // value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::set<std::string> files_in(const std::string &path)
{
    std::set<std::string> names;
    // The -A option lists hidden files too but leaves out "." and "..", so an empty folder gives
    // an empty set.
    FILE *pipe = popen(("ls -A '" + path + "'").c_str(), "r");
    char line[256];
    while (pipe && fgets(line, sizeof line, pipe))
        names.insert(std::string(line, strcspn(line, "\n")));
    if (pipe)
        pclose(pipe);
    return names;
}

TEST(MakeIcons, CommittedIconsAreWhatTheToolDrawsNow)
{
    TempFolder folder;
    std::string arguments = "'" + folder.path() + "'", errors;
    std::set<std::string> names;
    // One pass builds both the arguments and the expected names: 48 adds " 48" and "48x48.png".
    for (int size : icon_sizes()) {
        arguments += " " + std::to_string(size);
        names.insert(std::to_string(size) + "x" + std::to_string(size) + ".png");
    }
    ASSERT_EQ(make_icons(arguments, folder, &errors), 0) << errors;
    // Comparing whole sets catches a leftover file as well as a missing one.
    EXPECT_EQ(files_in(committed_icons()), names) << "desktop/icons/ holds other files than the icon's sizes";
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file_content(folder.path(name.c_str())), file_content(committed_icons() + "/" + name))
            << "desktop/icons/ is stale: redraw it with `cmake --build build --target icons` and commit it";
    }
}

TEST(MakeIcons, BadArgumentsAreRefusedWithAMessageAndWriteNothing)
{
    struct Case {
        const char *arguments;  // after the folder
        const char *message;
    };
    // The last two cases put a valid 48 before the bad size. As the folder must still be empty,
    // the tool has to check every size before it writes the first picture.
    const Case cases[] = {
        {"", "usage: make_icons FOLDER SIZE...\n"},
        {"0", "make_icons: the size 0 is not 1 to 256\n"},
        {"48 257", "make_icons: the size 257 is not 1 to 256\n"},
        {"48 4x", "make_icons: the size 4x is not 1 to 256\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        TempFolder folder;
        std::string errors;
        EXPECT_EQ(make_icons("'" + folder.path() + "' " + c.arguments, folder, &errors), 2);
        EXPECT_EQ(errors, c.message);
        EXPECT_TRUE(files_in(folder.path()).empty());
    }
}

uint32_t be32(const std::string &bytes, size_t at)
{
    // Bytes must be unsigned here, as a plain char above 127 could be negative and spoil the sum.
    // The bytes 0, 0, 1, 0 give 256.
    const unsigned char *b = (const unsigned char *)bytes.data() + at;
    return (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

TEST(Icon, EverySizeIsASquareRgbaPng)
{
    for (int size : icon_sizes()) {
        SCOPED_TRACE(size);
        std::string png = file_content(committed_icons() + "/" + std::to_string(size) + "x" +
                                       std::to_string(size) + ".png");
        // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
        // checksum 4. The fixed offsets below all lie inside them.
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(be32(png, 16), (uint32_t)size);
        EXPECT_EQ(be32(png, 20), (uint32_t)size);
        EXPECT_EQ(png[24], 8) << "bits per channel";
        EXPECT_EQ(png[25], 6) << "colour type: RGBA";
    }
}

// Shrinking keeps the picture: the same share of the square is covered at
// every size, the corners stay clear and the middle is the zelk's blue.
TEST(Icon, EverySizeShowsTheSameBlueZelk)
{
    const Canvas full = icon_draw(ICON_DRAWN_SIZE);
    // The mean alpha over all pixels: 0 for a clear square, 1 for a fully opaque one.
    auto coverage = [](const Canvas &c) {
        double sum = 0;
        for (const Color &p : c.pixels)
            sum += p.a;
        return sum / c.pixels.size();
    };
    const double full_coverage = coverage(full);
    EXPECT_GT(full_coverage, 0.4);
    for (int size : icon_sizes()) {
        SCOPED_TRACE(size);
        Canvas icon = icon_draw(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // The tolerance is half a percent of the square, or about 11 opaque pixels out of 2304 at
        // size 48.
        EXPECT_NEAR(coverage(icon), full_coverage, 0.005);
        // Pixels are stored row by row, so size 48 checks the indices 0, 47, 2256 and 2303.
        for (int corner : {0, size - 1, size * (size - 1), size * size - 1})
            EXPECT_LT(icon.pixels[corner].a, 0.02f) << corner;
        const Color &middle = icon.pixels[(size_t)(size / 2) * size + size / 2];
        EXPECT_GT(middle.a, 0.99f);
        // Blue must lead by a clear margin; no exact shade is required.
        EXPECT_GT(middle.b, middle.r + 0.2f);
        EXPECT_GT(middle.b, middle.g + 0.2f);
    }
}

}  // namespace
