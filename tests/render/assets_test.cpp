/*
 * Checks how the game loads its shaders, sprite sheet and font, and how it carries on when one of
 * them is missing, damaged or too large. Most tests change files in the test host's folder and
 * then run the first frame, which does the loading, so a change has to come before that frame.
 * What went wrong is read from the captured standard output and from the graphics state, where 0,
 * -1 or a null pointer stands for an asset that is not there. Other tests call the loading
 * functions directly on a started host, or fetch the GL entry points through a fake lookup.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/render/test_bmp.h"
#include "tests/test_host.h"

namespace {

// A test host whose assets a test may change before the first frame, which
// then runs with standard output captured. Each test brings its own small
// sprite sheet, so that only the asset it breaks has something to say.
class Assets : public testing::Test {
protected:
    // Runs before any frame; a test that needs another sheet overwrites this one.
    void SetUp() override { write_asset("assets/spritesheet.bmp", test_bmp_bytes(TestBmp())); }
    // Returns all that start-up printed. An empty string means that every asset loaded without
    // complaint.
    std::string first_frame()
    {
        testing::internal::CaptureStdout();
        host.frame();
        return testing::internal::GetCapturedStdout();
    }
    void remove_asset(const char *name) { ASSERT_EQ(remove(host.folder().path(name).c_str()), 0); }
    void write_asset(const char *name, const std::string &bytes) { ASSERT_TRUE(host.folder().write_file(name, bytes)); }
    // A failed read is reported without stopping the test, since gtest's ASSERT macros need a
    // function that returns void; the caller then gets whatever was read.
    std::string read_asset(const char *name)
    {
        std::string bytes;
        EXPECT_TRUE(host.folder().read_file(name, &bytes));
        return bytes;
    }
    AppState *app() { return host.app(); }
    // Later frames run without a word, through a change of the window height too.
    void goes_on()
    {
        // Captures separately from the first frame, so a message repeated on every frame, or on a
        // new attempt to bake the font, would show here.
        testing::internal::CaptureStdout();
        host.frames(2);
        host.app()->graphics.window_height = 0;  // forces the font check to look again
        host.frames(2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    TestHost host;
};

TEST_F(Assets, ShippedAssetsLoadWithoutAWord)
{
    EXPECT_EQ(first_frame(), "");
    EXPECT_NE(app()->graphics.hex_program, 0u);
    EXPECT_NE(app()->graphics.title_program, 0u);
    EXPECT_GT(app()->graphics.hex_v_bias, 0);  // location 0 belongs to gl_Vertex
    EXPECT_GT(app()->graphics.title_v_x_pos, 0);
    // -1 is what GL returns for a uniform it does not find.
    EXPECT_NE(app()->graphics.hex_transform, -1);
    EXPECT_NE(app()->graphics.title_transform, -1);
    EXPECT_NE(app()->graphics.sprite_sheet.texture, 0u);
    EXPECT_NE(app()->graphics.font.texture, 0u);
    EXPECT_NE(app()->graphics.title_font.texture, 0u);
    EXPECT_FLOAT_EQ(app()->graphics.font.size, 0.03f);
    EXPECT_FLOAT_EQ(app()->graphics.title_font.size, 0.07f);
    // The font keeps a pointer into the graphics state's buffer and no copy, so that buffer has to
    // stay as it is for later bakes.
    EXPECT_EQ(app()->graphics.font.data, app()->graphics.font_data);
    EXPECT_EQ(app()->scratch.top, 0u);  // the atlas went back to the arena
    goes_on();
}

// One missing file gives three messages, because the attribute and the uniform are still looked up
// without a program. The title's program is built on its own and is not affected.
TEST_F(Assets, MissingShaderFileLeavesThatProgramOut)
{
    remove_asset("assets/hex_f.glsl");
    EXPECT_EQ(first_frame(),
              "Couldn't open shader file: assets/hex_f.glsl.\n"
              "Couldn't find vertex attribute v_bias.\n"
              "Couldn't find uniform: transform.\n");
    EXPECT_EQ(app()->graphics.hex_program, 0u);
    // A missing attribute falls back to 0, while the uniform keeps GL's -1.
    EXPECT_EQ(app()->graphics.hex_v_bias, 0);
    EXPECT_EQ(app()->graphics.hex_transform, -1);
    EXPECT_NE(app()->graphics.title_program, 0u);
    // the grid is still drawn, in its plain vertex colours
    Vec2 centre = hex_center(4, 3, 0.1f, Vec2{-0.1f, -0.1f});
    // Without the program the cell shows 0.2 of its tile colour: a channel of 1.0 comes out near
    // 0.2 * 255 = 51, give or take 3.
    Rgba p = host.pixel_at(centre.x, centre.y);
    const float *tile = TILE_COLORS[tile_color_index(4, 3)];
    EXPECT_NEAR(p.r, 0.2f * tile[0] * 255, 3);
    EXPECT_NEAR(p.b, 0.2f * tile[2] * 255, 3);
    goes_on();
}

// Tests both sides of the limit in one start: one file is as long as allowed, the other a single
// byte longer.
TEST_F(Assets, ShaderSourceSizeLimit)
{
    // The padding is newlines, which change the length of the shader but not its meaning.
    std::string source = read_asset("assets/title_f.glsl");
    // 16,383 bytes still compile
    std::string padded = source + std::string(SHADER_SOURCE_SIZE - 1 - source.size(), '\n');
    write_asset("assets/title_f.glsl", padded);
    // This is the title's fragment source under the name of the hex vertex shader. That does not
    // matter, since the length is refused before anything is compiled.
    write_asset("assets/hex_v.glsl", padded + "\n");
    EXPECT_EQ(first_frame(),
              "Shader too long.\n"
              "Couldn't find vertex attribute v_bias.\n"
              "Couldn't find uniform: transform.\n");
    EXPECT_EQ(app()->graphics.hex_program, 0u);
    EXPECT_NE(app()->graphics.title_program, 0u);
}

// The shader uses a name that is not declared. The wording of the log belongs to the driver, so
// only the text around it is compared.
TEST_F(Assets, CompileErrorIsReportedWithItsLog)
{
    write_asset("assets/title_v.glsl", "#version 110\nvoid main() { gl_Position = nothing; }\n");
    std::string out = first_frame();
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // output begins with the message.
    EXPECT_EQ(out.rfind("Error compiling shader: ", 0), 0u) << out;
    EXPECT_NE(out.find("Couldn't find vertex attribute v_x_pos.\n"), std::string::npos) << out;
    EXPECT_EQ(app()->graphics.title_program, 0u);
    EXPECT_NE(app()->graphics.hex_program, 0u);
}

// One damaged sheet and the message it must produce.
struct SheetCase {
    const char *name;
    TestBmp bmp;
    const char *want;        // printf form, %s the path
};

// Applies one change to an otherwise default bitmap, so each case differs from a good sheet only
// in what it names. Lambdas without captures convert to the plain function pointer.
TestBmp bmp_with(void (*change)(TestBmp *))
{
    TestBmp bmp;
    change(&bmp);
    return bmp;
}

// The limit is 1024 * 1024 = 1048576 pixels, and 1025 x 1024 is 1024 over it. 65536 x 65536 is 2
// to the power of 32, which would wrap to 0 in a 32-bit product and seem to fit. The short one
// lacks a single byte of 600 * 700 * 4. The oversized cases carry only 16 bytes of pixels, as the
// size alone must refuse them.
const SheetCase kSheets[] = {
    {"24 bits", bmp_with([](TestBmp *b) { b->bits = 24; }),
     "!!! Expected 32 bits per pixel in bitmap %s, but got 24.\n" },
    {"top-down", bmp_with([](TestBmp *b) { b->height = -700, b->pixel_bytes = 600 * 700 * 4; }),
     "!!! Expected 1 to 1048576 pixels in bitmap %s, but got 600 x -700.\n" },
    {"no width", bmp_with([](TestBmp *b) { b->width = 0; }),
     "!!! Expected 1 to 1048576 pixels in bitmap %s, but got 0 x 700.\n" },
    {"larger than the buffer", bmp_with([](TestBmp *b) { b->width = 1025, b->height = 1024, b->pixel_bytes = 16; }),
     "!!! Expected 1 to 1048576 pixels in bitmap %s, but got 1025 x 1024.\n" },
    {"pixels far past the file", bmp_with([](TestBmp *b) { b->width = 65536, b->height = 65536, b->pixel_bytes = 16; }),
     "!!! Expected 1 to 1048576 pixels in bitmap %s, but got 65536 x 65536.\n" },
    {"short pixel data", bmp_with([](TestBmp *b) { b->pixel_bytes = 600 * 700 * 4 - 1; }),
     "!!! Failed to read image in %s.\n" },
};

// Loads each sheet directly, without a frame, and then fills the sprite table from whatever the
// load left behind.
TEST_F(Assets, BadSpriteSheetsAreTurnedAway)
{
    for (const SheetCase &c : kSheets) {
        SCOPED_TRACE(c.name);
        AppState *a = app();
        // Cleared for each case, so that rectangles left by the previous sheet cannot satisfy the
        // check below.
        memset(a->graphics.sprites, 0, sizeof a->graphics.sprites);
        write_asset("assets/spritesheet.bmp", test_bmp_bytes(c.bmp));
        // A known pattern in the pixel buffer shows afterwards whether the load wrote to it.
        memset(a->graphics.image_pixels, 0xab, sizeof a->graphics.image_pixels);
        testing::internal::CaptureStdout();
        bmp_load_texture(&a->graphics, "assets/spritesheet.bmp", &a->graphics.sprite_sheet);
        sprites_fill(a->graphics.sprites, &a->graphics.sprite_sheet);
        char want[256];
        // Puts the path in for the %s of the case, giving the exact line expected.
        snprintf(want, sizeof want, c.want, "assets/spritesheet.bmp");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
        EXPECT_EQ(a->graphics.sprite_sheet.texture, 0u);
        // The size from the header is kept even though there is no texture; the sprite rectangles
        // are worked out from it.
        EXPECT_EQ(a->graphics.sprite_sheet.width, c.bmp.width);
        EXPECT_EQ(a->graphics.sprite_sheet.height, c.bmp.height);
        // A width or height that is zero or negative gives no sensible fraction, so those cases
        // skip the check. For a width of 1025 the zelk's u is 20 / 1025.
        if (c.bmp.width > 0 && c.bmp.height > 0) {  // rectangles from the header's size
            EXPECT_FLOAT_EQ(a->graphics.sprites[SPRITE_ZELK].u, 20.0f / float(c.bmp.width));
        }
        // nothing was read when the size was refused
        if (strstr(c.want, "Expected 1 to")) {
            // Still the pattern set above, so the refusal came before the pixels were read. The
            // other cases make no such claim.
            EXPECT_EQ(a->graphics.image_pixels[0], 0xababababu);
        }
    }
}

// Goes from no file to a file of another kind to a cut one. In all three the size has to end up as
// 0, not as something left from before.
TEST_F(Assets, MissingOrForeignSheet)
{
    remove_asset("assets/spritesheet.bmp");
    EXPECT_EQ(first_frame(), "!!! Image assets/spritesheet.bmp missing.\n");
    EXPECT_EQ(app()->graphics.sprite_sheet.texture, 0u);
    EXPECT_EQ(app()->graphics.sprite_sheet.width, 0);
    goes_on();

    // A BMP file starts with the letters BM, which this text does not.
    write_asset("assets/spritesheet.bmp", "PNG, not BMP");
    testing::internal::CaptureStdout();
    bmp_load_texture(&app()->graphics, "assets/spritesheet.bmp", &app()->graphics.sprite_sheet);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! assets/spritesheet.bmp is not a BMP file.\n");
    EXPECT_EQ(app()->graphics.sprite_sheet.width, 0);

    // cut inside the header words, up to the bits per pixel: no size is known
    for (size_t size : {2, 14, 29}) {
        SCOPED_TRACE(size);
        // 2 bytes hold just the BM, 14 the file header, and 29 end in the middle of the two bytes
        // for the bits per pixel at offset 28.
        write_asset("assets/spritesheet.bmp", test_bmp_bytes(TestBmp()).substr(0, size));
        testing::internal::CaptureStdout();
        bmp_load_texture(&app()->graphics, "assets/spritesheet.bmp", &app()->graphics.sprite_sheet);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! Bitmap assets/spritesheet.bmp is too short.\n");
        EXPECT_EQ(app()->graphics.sprite_sheet.width, 0);
        EXPECT_EQ(app()->graphics.sprite_sheet.texture, 0u);
    }
}

// Checks the table's fractions against a sheet of known size, then reads the texture back from GL
// to see which way up the rows are.
TEST_F(Assets, SpriteRectanglesAndRowOrder)
{
    TestBmp bmp;
    bmp.width = 600;
    bmp.height = 700;
    write_asset("assets/spritesheet.bmp", test_bmp_bytes(bmp));
    first_frame();
    // The rectangles are stored as fractions of the sheet: the zelk is 256 pixels wide and starts
    // 20 in from both edges, so u is 20 / 600 and v is 20 / 700.
    const Sprite &zelk = app()->graphics.sprites[SPRITE_ZELK];
    EXPECT_EQ(zelk.width, 256);
    EXPECT_FLOAT_EQ(zelk.u, 20.0f / 600);
    EXPECT_FLOAT_EQ(zelk.v, 20.0f / 700);
    EXPECT_FLOAT_EQ(zelk.du, 256.0f / 600);
    const Sprite &attack = app()->graphics.sprites[SPRITE_ATTACK];
    EXPECT_FLOAT_EQ(attack.u, 280.0f / 600);
    EXPECT_FLOAT_EQ(attack.v, 290.0f / 700);
    EXPECT_FLOAT_EQ(attack.dv, 100.0f / 700);
    // The empty sprite has no width, so nothing of the sheet shows where it is used.
    EXPECT_EQ(app()->graphics.sprites[SPRITE_NONE].du, 0);

    // the file's first pixel row is texture row 0: the bottom of a sprite drawn upright
    std::string bytes = test_bmp_bytes(bmp);
    // The pixels start at 54, after a file header of 14 bytes and an info header of 40. The value
    // is stored low byte first as ff 00 00 ff, which is blue, green, red, alpha.
    put_u32(&bytes, 54, 0xff0000ffu);  // the first pixel: opaque blue
    write_asset("assets/spritesheet.bmp", bytes);
    bmp_load_texture(&app()->graphics, "assets/spritesheet.bmp", &app()->graphics.sprite_sheet);
    glBindTexture(GL_TEXTURE_2D, app()->graphics.sprite_sheet.texture);
    std::vector<uint8_t> pixels(600 * 700 * 4);
    // Read back as RGBA, so the blue byte that came first in the file must now be third, at index
    // 2.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[3], 255);
    // 699 full rows of 600 pixels come before the last row, and 3 more bytes lead to the alpha of
    // its first pixel. It still has the test bitmap's own value, so the blue pixel did not land
    // there.
    EXPECT_EQ(pixels[4 * 600 * 699 + 3], 0x80);  // the last row is the top
}

// A font file of exactly FONT_DATA_SIZE bytes is still accepted; the next test goes one byte
// beyond.
TEST_F(Assets, OneMebibyteFontIsRead)
{
    std::string font = read_asset("assets/font.ttf");
    // The padding below is the difference of the two sizes, which would wrap around if the font
    // were larger than the buffer.
    ASSERT_LT(font.size(), size_t(FONT_DATA_SIZE));
    // trailing bytes do not disturb the font
    write_asset("assets/font.ttf", font + std::string(FONT_DATA_SIZE - font.size(), '\0'));
    EXPECT_EQ(first_frame(), "");
    EXPECT_NE(app()->graphics.font.texture, 0u);
}

TEST_F(Assets, FontOverOneMebibyteIsNotBaked)
{
    // The content is no font at all, but the size is refused first and is the only thing reported.
    write_asset("assets/font.ttf", std::string(FONT_DATA_SIZE + 1, '\0'));
    EXPECT_EQ(first_frame(), "!!! Not enough memory for font.\n");
    EXPECT_EQ(app()->graphics.font.data, nullptr);
    EXPECT_EQ(app()->graphics.title_font.texture, 0u);
    goes_on();
    // Still 0 after goes_on() has changed the window height, so no bake took place later either.
    EXPECT_EQ(app()->graphics.font.baked_height, 0);
}

// The text font and the title font come from the same file, so both are left without data and the
// message appears once.
TEST_F(Assets, NoFontAtAll)
{
    remove_asset("assets/font.ttf");
    EXPECT_EQ(first_frame(), "!!! Font assets/font.ttf missing.\n");
    EXPECT_EQ(app()->graphics.font.data, nullptr);
    EXPECT_EQ(app()->graphics.title_font.data, nullptr);
    goes_on();
    EXPECT_EQ(app()->graphics.title_font.texture, 0u);
    // Asked directly for a new bake, the function must return false and not follow the null data
    // pointer.
    EXPECT_FALSE(font_rebake(&app()->graphics, &app()->scratch, &app()->graphics.font, 0.05f));  // nothing to bake from
}

TEST_F(Assets, DamagedFontGoesOnWithoutText)
{
    // one byte inside the loca table: this once crashed the game at start-up
    std::string font = read_asset("assets/font.ttf");
    // The offset belongs to the shipped font file. This keeps the write below inside the string if
    // the file is ever replaced by a smaller one.
    ASSERT_GT(font.size(), 655788u);
    font[655788] = 0x5d;
    write_asset("assets/font.ttf", font);
    EXPECT_EQ(first_frame(), "!!! Font assets/font.ttf is damaged.\n");
    EXPECT_EQ(app()->graphics.font.data, nullptr);
    EXPECT_EQ(app()->graphics.title_font.data, nullptr);
    EXPECT_NE(app()->graphics.sprite_sheet.texture, 0u);  // the other assets still load
    goes_on();
    // goes_on() made the game look at the fonts again, and the damaged one was still not baked.
    EXPECT_EQ(app()->graphics.font.texture, 0u);
}

// The smallest of the three atlas sides into which the font bakes, each
// tried with a bitmap of its own and an empty arena.
int32_t smallest_side(const uint8_t *data, float pixel_height)
{
    // Zeroed memory gives an arena whose top is 0, that is, an empty one. It comes from the heap
    // and is freed below, also after an early break.
    ScratchArena *arena = static_cast<ScratchArena *>(calloc(1, sizeof(ScratchArena)));
    int32_t found = 0;
    for (int32_t side : {400, 800, 1600}) {
        // A new bitmap for each side, so glyphs from an attempt that did not fit cannot remain in
        // the next.
        std::vector<uint8_t> bitmap(size_t(side) * size_t(side));
        stbtt_bakedchar glyphs[FONT_GLYPHS];
        // A result above 0 means that all the glyphs fitted, so the first side to give one is the
        // smallest.
        if (font_bake_bitmap(arena, data, pixel_height, bitmap.data(), side, glyphs) > 0) {
            found = side;
            break;
        }
    }
    free(arena);
    return found;
}

// At a window height of 1000 the sizes come to 30, 40, 70 and 150 pixels. The side that font_bake
// settles on is compared with a separate search through the same three sides.
TEST(FontBake, AtlasGrowsUntilTheGlyphsFit)
{
    TestHostOptions options;
    options.height = 1000;
    TestHost host(options);
    host.frame();
    AppState *app = host.app();
    for (float size : {0.03f, 0.04f, 0.07f, 0.15f}) {
        SCOPED_TRACE(size);
        Font font = {};
        ASSERT_TRUE(font_bake(&app->graphics, &app->scratch, &font, app->graphics.font_data, size));
        EXPECT_FLOAT_EQ(font.pixel_height, 1000 * size);
        EXPECT_EQ(font.baked_height, 1000);
        EXPECT_EQ(font.atlas_width, smallest_side(app->graphics.font_data, 1000 * size));
        EXPECT_EQ(font.atlas_height, font.atlas_width);
        // The bitmap was only needed until the texture was made, so the arena must be empty again
        // before the next size.
        EXPECT_EQ(app->scratch.top, 0u);
        // The font is local to the loop and nothing else holds its texture.
        glDeleteTextures(1, &font.texture);
    }
}

// A bake that finds no memory must leave the old texture in use, so text can still be drawn.
TEST(FontBake, AFullArenaKeepsTheOldTexture)
{
    TestHost host;
    host.frame();
    AppState *app = host.app();
    // A copy that shares its texture with the game's font, which is why the two can be compared
    // afterwards.
    Font font = app->graphics.font;
    // Leaves 1000 units of the arena free, too few for the atlas bitmap.
    app->scratch.top = SCRATCH_UNITS - 1000;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(font_bake(&app->graphics, &app->scratch, &font, app->graphics.font_data, 0.05f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! Not enough memory for font bitmap.\n");
    EXPECT_EQ(font.texture, app->graphics.font.texture);
    // The requested size is recorded even though the bake failed.
    EXPECT_FLOAT_EQ(font.size, 0.05f);
    EXPECT_EQ(font.atlas_width, 400);
    // The failed attempt gives back exactly what it took and leaves what was in the arena before.
    EXPECT_EQ(app->scratch.top, uint32_t(SCRATCH_UNITS - 1000));
}

// Rebakes for a taller window and a new size, then lets a frame bring the height back.
TEST(FontRebake, FollowsTheWindowHeight)
{
    TestHost host;
    host.frame();
    AppState *app = host.app();
    ASSERT_EQ(app->graphics.font.baked_height, 720);
    host.platform().window_height = 1080;
    app->graphics.window_height = 1080;
    ASSERT_TRUE(font_rebake(&app->graphics, &app->scratch, &app->graphics.font, 0.05f));
    EXPECT_EQ(app->graphics.font.baked_height, 1080);
    // 1080 * 0.05 = 54 pixels.
    EXPECT_FLOAT_EQ(app->graphics.font.pixel_height, 54);
    // the frame bakes both fonts back to the window's own height
    host.frame();
    EXPECT_EQ(app->graphics.font.baked_height, 720);
    EXPECT_EQ(app->graphics.title_font.baked_height, 720);
    // Only the height went back. The size asked for above stays, so the frame bakes at the font's
    // own current size and not at the 0.03 of start-up.
    EXPECT_FLOAT_EQ(app->graphics.font.size, 0.05f);
}

// Names looked up, in order; one of them may be missing.
std::vector<std::string> looked_up;
// An empty name matches no entry point, so by default nothing is missing.
const char *missing_name = "";

// Notes each name, then returns the address of a dummy for all but the missing one. The dummy only
// has to be non-null; it must not be called.
void *fake_lookup(const char *name)
{
    looked_up.push_back(name);
    static int any;
    return strcmp(name, missing_name) == 0 ? nullptr : &any;
}

// Compares the whole list of names in order, so adding, dropping or moving an entry in the table
// means changing this list too.
TEST(GlProcsFetch, LooksUpTheTableInOrder)
{
    looked_up.clear();
    missing_name = "glGenerateMipmap";  // allowed to be missing
    GlProcs gl;
    // Filled with ones so that the null checked below must have been written by the fetch and was
    // not there from the start.
    memset(&gl, 0xff, sizeof gl);
    gl_procs_fetch(&gl, fake_lookup);
    const char *want[] = {
        "glAttachShader", "glCompileShader", "glCreateProgram", "glCreateShader", "glDeleteProgram",
        "glDeleteShader", "glDeleteTextures", "glGenerateMipmap", "glGetAttribLocation",
        "glGetProgramInfoLog", "glGetProgramiv", "glGetShaderInfoLog", "glGetShaderiv",
        "glGetUniformLocation", "glLinkProgram", "glShaderSource", "glUniform1f", "glUniformMatrix4fv",
        "glUseProgram", "glVertexAttrib1f", "glVertexAttrib2f", "glVertexAttrib3f", "glVertexAttrib4f",
        "glDisableVertexAttribArray", "glEnableVertexAttribArray", "glVertexAttribPointer",
    };
    // Has to stop the test on a mismatch, because the loop indexes the expected list by the number
    // of names looked up.
    ASSERT_EQ(looked_up.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < looked_up.size(); i++)
        EXPECT_EQ(looked_up[i], want[i]);
    EXPECT_EQ(gl.GenerateMipmap, nullptr);
    EXPECT_NE(gl.VertexAttrib4f, nullptr);
}

// The fetch runs in a child process, so its exit and the changed missing_name do not reach the
// other tests. The message names the entry point without its gl prefix.
TEST(GlProcsFetch, AMissingEntryPointEndsTheProgram)
{
    // This style starts the test program anew for the child instead of only forking it, which is
    // the safer way when threads may be running.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            dup2(2, 1);  // the message goes to standard output
            missing_name = "glLinkProgram";
            GlProcs gl;
            gl_procs_fetch(&gl, fake_lookup);
        },
        testing::ExitedWithCode(255), "Couldn't get GL proc: LinkProgram\\.");
}

// A filter that uses mipmaps would leave the texture incomplete if none were made, so the loader
// has to choose plain linear filtering then.
TEST(SpriteSheet, WithoutMipmapsMinificationIsLinear)
{
    TestHost host;
    host.folder().write_file("assets/spritesheet.bmp", test_bmp_bytes(TestBmp()));
    host.frame();
    AppState *app = host.app();
    // The order counts: the second case clears the entry point for good, so the one with mipmaps
    // has to come first.
    const struct {
        bool mipmaps;
        GLint want;
    } kCases[] = {{true, GL_LINEAR_MIPMAP_LINEAR}, {false, GL_LINEAR}};
    for (const auto &c : kCases) {
        if (!c.mipmaps)
            app->graphics.gl.GenerateMipmap = nullptr;
        Image sheet;
        bmp_load_texture(&app->graphics, "assets/spritesheet.bmp", &sheet);
        glBindTexture(GL_TEXTURE_2D, sheet.texture);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        // Unbound before the texture is deleted, so the next pass starts with nothing bound.
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(filter, c.want);
        glDeleteTextures(1, &sheet.texture);
    }
}

}  // namespace
