// The join code both ways, and the hello's reading and verdict.
#include <gtest/gtest.h>

#include <string>

#include "net/net.h"
#include "tests/net/net_support.h"

namespace {

// Runs a table of addresses and codes through join_code_format and join_code_parse, so one literal
// pins both directions, then feeds raw bytes to the hello functions. A hello row is read through a
// ByteReader first and judged after, since the verdict rests on the fields just read. The tests
// share no state beyond the constant table and the bytes helper.
struct CodeCase {
    NetAddress address;
    const char *code;
};
const CodeCase kCodes[] = {
    {{ipv4(192, 168, 0, 37), NET_BASE_PORT + 3, 255}, "25300ff"},
    {{ipv4(192, 168, 1, 37), NET_BASE_PORT + 3, 255}, "c0a80125300ff"},
    {{ipv4(10, 0, 0, 5), NET_BASE_PORT, 0xbeef}, "0a0000050beef"},
    {{ipv4(192, 168, 0, 2), NET_BASE_PORT + 15, 0}, "02f0000"},
    {{ipv4(192, 169, 0, 1), NET_BASE_PORT + 1, 0xffff}, "c0a900011ffff"},
    {{ipv4(255, 255, 255, 255), NET_BASE_PORT + 9, 0x1234}, "ffffffff91234"},
};

TEST(JoinCode, FormatsAndParsesBack)
{
    for (const CodeCase &c : kCodes) {
        SCOPED_TRACE(c.code);
        char code[JOIN_CODE_SIZE];
        join_code_format(&c.address, code);
        EXPECT_STREQ(code, c.code);
        NetAddress back = {};
        ASSERT_EQ(join_code_parse(c.code, &back), JOIN_CODE_OK);
        EXPECT_EQ(back.address, c.address.address);
        EXPECT_EQ(back.port, c.address.port);
        EXPECT_EQ(back.game_id, c.address.game_id);
    }
}

TEST(JoinCode, RefusesWhatIsNotACode)
{
    // The length picks the form, so a bad digit is told as BAD_SHORT at 7 characters and BAD_LONG
    // at 13. The sign, space and 0x rows are spellings strtoul would take.
    const struct {
        const char *code;
        JoinCodeParse want;
    } cases[] = {
        {"", JOIN_CODE_BAD_LENGTH},
        {"25300f", JOIN_CODE_BAD_LENGTH},
        {"25300ff0", JOIN_CODE_BAD_LENGTH},
        {"c0a80125300f", JOIN_CODE_BAD_LENGTH},
        {"c0a80125300ff0", JOIN_CODE_BAD_LENGTH},
        {"25300fg", JOIN_CODE_BAD_SHORT},
        {"+5300ff", JOIN_CODE_BAD_SHORT},
        {" 25300f", JOIN_CODE_BAD_SHORT},
        {"0x300ff", JOIN_CODE_BAD_SHORT},
        {"c0a80125300fz", JOIN_CODE_BAD_LONG},
        {"-0a80125300ff", JOIN_CODE_BAD_LONG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // Starting from 1 shows that a refused code leaves the caller's address alone.
        NetAddress untouched = {1, 2, 3};
        EXPECT_EQ(join_code_parse(c.code, &untouched), c.want);
        EXPECT_EQ(untouched.address, 1u);
    }
}

TEST(JoinCode, UpperCaseDigitsReadAsLowerCase)
{
    NetAddress a = {};
    ASSERT_EQ(join_code_parse("25300FF", &a), JOIN_CODE_OK);
    EXPECT_EQ(a.game_id, 255);
}

// Built from ints so that zero bytes stay in the string, where a plain C literal would end at the
// first one.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

// The id takes two bytes and the version four, low byte first. A field that is not wholly there
// reads 0, so ff 00 02 00 gives id 255 and version 0, not 2.
TEST(Hello, ReadsItsFieldsAndJudgesThem)
{
    const struct {
        const char *name;
        std::string payload;
        uint16_t id;
        uint32_t version;
        HelloVerdict verdict;
    } cases[] = {
        {"right", bytes({0xff, 0x00, 3, 0, 0, 0}), 255, 3, HELLO_ACCEPTED},
        {"bytes after it are ignored", bytes({0xff, 0x00, 3, 0, 0, 0, 9, 9}), 255, 3, HELLO_ACCEPTED},
        {"wrong id", bytes({0xfe, 0x00, 3, 0, 0, 0}), 254, 3, HELLO_WRONG_ID},
        {"an older version", bytes({0xff, 0x00, 2, 0, 0, 0}), 255, 2, HELLO_WRONG_VERSION},
        {"a newer version", bytes({0xff, 0x00, 4, 0, 0, 0}), 255, 4, HELLO_WRONG_VERSION},
        {"wrong id and version: the id tells", bytes({0, 0, 1, 0, 0, 0}), 0, 1, HELLO_WRONG_ID},
        {"empty", "", 0, 0, HELLO_WRONG_ID},
        {"the version cut short reads 0", bytes({0xff, 0x00, 2, 0}), 255, 0, HELLO_WRONG_VERSION},
        {"one byte", bytes({0xff}), 0, 0, HELLO_WRONG_ID},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r = byte_reader(c.payload.data(), c.payload.size());
        Hello hello = hello_read(&r);
        EXPECT_EQ(hello.game_id, c.id);
        EXPECT_EQ(hello.version, c.version);
        // The id is judged before the version: id 0 with version 1 is told as a wrong id.
        EXPECT_EQ(hello_check(hello, 255), c.verdict);
    }
}

TEST(Hello, WrittenAsItIsRead)
{
    // The two spare bytes let a hello that runs too long show in the writer's length.
    uint8_t buffer[HELLO_SIZE + 2];
    ByteWriter w = byte_writer(buffer, sizeof buffer);
    hello_write(&w, 0xabcd);
    ASSERT_EQ(writer_length(&w), uint64_t(HELLO_SIZE));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), HELLO_SIZE), bytes({0xcd, 0xab, 3, 0, 0, 0}));
}

}  // namespace
