// Message framing over a scripted connection: how prefixes and payloads
// are put together, how sends resume, and every failure the link tells.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "net/net.h"
#include "tests/game/rules_support.h"
#include "tests/net/fake_wire.h"

namespace {

// Drives link_pump against a scripted connection, one call standing for one frame. A test scripts
// what the wire delivers or takes, arms the link with link_expect or send, pumps, and then
// compares the link's counters, the status and the number of calls made. The services find the
// script through the global fake_wire, which SetUp points at this fixture's wire before anything
// is pumped. Each pump overwrites `status`, so it has to be checked before the next one.
class LinkOverFakeWire : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(link);
        fake_wire = &wire;
        services = fake_services();
        link->client = FAKE_CLIENT;
    }
    // The wire is a member and dies with the fixture, so the global must not keep pointing at it.
    void TearDown() override { fake_wire = nullptr; }

    // A fresh link on the client, nothing scripted.
    void start_over()
    {
        // Tests that loop over cases need this, or counters and unread arrivals of one case would
        // leak into the next. Only the client's end of the wire is reset.
        memset(link.get(), 0, sizeof *link);
        link->client = FAKE_CLIENT;
        wire.client = FakeEnd();
        status = status_ok();
    }
    void arrive(const std::string &bytes) { wire.client.arrivals.push_back({bytes, 0}); }
    // Scripts a receive call that brings no bytes: 0 means nothing has come yet, -1 is a failure
    // and NET_PEER_LEFT a peer that is gone.
    void arrive_result(int32_t result) { wire.client.arrivals.push_back({"", result}); }
    std::string received() const
    {
        // The length is receive_size, taken from the prefix, so this is meaningful only once the
        // message is complete.
        return std::string(reinterpret_cast<const char *>(link->receive_buffer), link->receive_size);
    }
    void send(const std::string &payload)
    {
        // The payload goes behind the room kept for the prefix. link_send only arms the send;
        // bytes leave at the next pump.
        memcpy(link->send_buffer + MESSAGE_PREFIX_SIZE, payload.data(), payload.size());
        link_send(link.get(), payload.size());
    }
    // One frame's pump; what it told is kept in `status`.
    void pump() { status = link_pump(link.get(), &services); }
    void expect_error(const char *text, bool internal)
    {
        EXPECT_TRUE(status.failed);
        EXPECT_STREQ(status.message, text);
        EXPECT_EQ(status.internal, internal);
    }
    void expect_fine() { EXPECT_FALSE(status.failed) << status.message; }

    Zeroed<Link> link = zeroed<Link>();
    PlatformServices services;
    Status status = status_ok();
    FakeWire wire;
};

TEST_F(LinkOverFakeWire, APrefixByteByByteThenThePayloadInTheSameFrame)
{
    link_expect(link.get());
    // The bytes are 5, 0, 0, 0. A prefix call that leaves the prefix incomplete ends receiving for
    // that frame; the fourth byte completes it, and the payload is asked for at once.
    std::string prefix = le32(5);
    for (int i = 0; i < 4; i++)
        arrive(prefix.substr(size_t(i), 1));
    arrive("hello");
    for (int frame = 1; frame <= 3; frame++) {
        pump();
        EXPECT_EQ(link->prefix_count, frame);
        EXPECT_TRUE(link->receiving);
        EXPECT_EQ(wire.client.receive_calls, frame);  // one call a frame for the prefix
    }
    pump();
    EXPECT_FALSE(link->receiving);
    EXPECT_EQ(wire.client.receive_calls, 5);  // the last prefix byte and the payload
    EXPECT_EQ(received(), "hello");
    expect_fine();

    // idle: no call at all
    pump();
    EXPECT_EQ(wire.client.receive_calls, 5);
}

TEST_F(LinkOverFakeWire, APayloadComesInPiecesAcrossFrames)
{
    link_expect(link.get());
    // The first pump takes the four prefix bytes in one call and "abc" in another. The second gets
    // 0, which leaves the link waiting, and the third brings the last seven bytes.
    arrive(le32(10) + "abc");
    arrive_result(0);
    arrive("defghij");
    pump();
    EXPECT_EQ(link->received, 3u);
    pump();
    EXPECT_TRUE(link->receiving);
    pump();
    EXPECT_FALSE(link->receiving);
    EXPECT_EQ(received(), "abcdefghij");
}

TEST_F(LinkOverFakeWire, LengthsAtTheLimits)
{
    const struct {
        uint32_t length;
        // 65536 is the last length taken and 65537 the first refused. 0xffffffff would turn into
        // -1 if it were ever handled as a signed 32-bit number.
        bool refused;
    } cases[] = {{0, false}, {1, false}, {MAX_MESSAGE_SIZE, false}, {MAX_MESSAGE_SIZE + 1, true},
                 {0xffffffffu, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        start_over();
        link_expect(link.get());
        arrive(le32(c.length));
        if (!c.refused && c.length > 0)
            arrive(std::string(c.length, 'x'));
        pump();
        EXPECT_FALSE(link->receiving);
        if (c.refused) {
            char text[128];
            snprintf(text, sizeof text, "Error receiving data: size of %lu exceeds maximum receive size of 65536",
                     (unsigned long)c.length);
            expect_error(text, true);
            EXPECT_EQ(link->receive_size, 0u);
            EXPECT_EQ(wire.client.receive_calls, 1);  // the payload is never asked for
        } else {
            expect_fine();
            EXPECT_EQ(link->receive_size, c.length);
            // A length of 0 is complete with the prefix alone; any other accepted length costs one
            // more call for the payload.
            EXPECT_EQ(wire.client.receive_calls, c.length == 0 ? 1 : 2);
        }
    }
}

TEST_F(LinkOverFakeWire, ASendTakenInPiecesResumesAtTheFirstUnsentByte)
{
    // Each limit is what one send call takes. The frame is 4 + 7 = 11 bytes, so `sent` goes 3, 3,
    // 5, 6 and the last call takes the remaining 5. The first stop falls inside the prefix, and
    // the 0 is a full wire, not a failure.
    wire.client.send_limits = {3, 0, 2, 1, 100};
    send("payload");
    const uint64_t sent_after[] = {3, 3, 5, 6};
    for (uint64_t want : sent_after) {
        pump();
        EXPECT_TRUE(link->sending);
        EXPECT_EQ(link->sent, want);
    }
    pump();
    EXPECT_FALSE(link->sending);
    EXPECT_EQ(wire.client.sent, framed("payload"));
    EXPECT_EQ(wire.client.send_calls, 5);
}

TEST_F(LinkOverFakeWire, AnEmptyMessageIsItsPrefix)
{
    send("");
    pump();
    EXPECT_FALSE(link->sending);
    EXPECT_EQ(wire.client.sent, le32(0));
}

TEST_F(LinkOverFakeWire, AnOversizedSendIsRefusedWithoutACall)
{
    // Calls link_send directly, as the helper would copy a payload that does not fit the buffer.
    // The refusal is told by the next pump.
    link_send(link.get(), MAX_MESSAGE_SIZE + 1);
    pump();
    expect_error("Error sending data: size of 65537 exceeds maximum size of 65536\n", true);
    EXPECT_FALSE(link->sending);
    EXPECT_EQ(wire.client.send_calls, 0);
}

TEST_F(LinkOverFakeWire, FailuresAndAPeerThatLeft)
{
    const struct {
        const char *name;
        bool receive;
        int32_t result;
        const char *text;
    } cases[] = {
        {"receive fails", true, -1, "Error receiving data over the internet: fake failure."},
        {"send fails", false, -1, "Error sending data over the internet: fake failure."},
        {"receive finds the peer gone", true, NET_PEER_LEFT, "The other player left the game."},
        {"send finds the peer gone", false, NET_PEER_LEFT, "The other player left the game."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start_over();
        if (c.receive) {
            link_expect(link.get());
            arrive(le32(8).substr(0, 2));  // the failure comes mid-prefix
            arrive_result(c.result);
            pump();
            ASSERT_FALSE(status.failed);
        } else {
            // Two bytes go out and the second call fails, so like the receive rows this breaks off
            // inside the prefix, one pump after a good one.
            wire.client.send_limits = {2, c.result};
            send("payload");
            pump();
        }
        pump();
        expect_error(c.text, false);
        EXPECT_FALSE(link->receiving || link->sending);
        // Both counters must return to 0, or the next message would start in the middle of its
        // prefix.
        EXPECT_EQ(link->prefix_count, 0);
        EXPECT_EQ(link->sent, 0u);
    }
}

// Both directions failing in one frame: the send's failure is the one told.
TEST_F(LinkOverFakeWire, ASendFailureWinsOverAReceiveFailureOfTheSameFrame)
{
    link_expect(link.get());
    arrive_result(NET_PEER_LEFT);
    wire.client.send_limits = {-1};
    send("x");
    pump();
    expect_error("Error sending data over the internet: fake failure.", false);
    // Only one failure can be told, but both directions must stop.
    EXPECT_FALSE(link->receiving || link->sending);
}

TEST_F(LinkOverFakeWire, WithoutAHandleBothDirectionsStopSilently)
{
    link->client = nullptr;
    link_expect(link.get());
    // Set after link_expect so that the pump meets a message that looks half read and has to clear
    // it.
    link->prefix_count = 2;
    link->received = 7;
    send("x");
    pump();
    EXPECT_FALSE(link->receiving);
    EXPECT_FALSE(link->sending);
    EXPECT_EQ(link->prefix_count, 0);
    EXPECT_EQ(link->received, 0u);
    expect_fine();
    EXPECT_EQ(wire.client.receive_calls + wire.client.send_calls, 0);
}

TEST_F(LinkOverFakeWire, AHostWithAStaleClientUsesItsPeer)
{
    // With both handles set the server's end is the one used. Its arrivals are pushed by hand
    // because arrive() scripts the client's end, and the stale message there must stay unread.
    link->server = FAKE_SERVER;
    wire.server.arrivals.push_back({framed("hi"), 0});
    wire.client.arrivals.push_back({framed("stale"), 0});
    link_expect(link.get());
    send("out");
    pump();
    EXPECT_EQ(received(), "hi");
    EXPECT_EQ(wire.server.sent, framed("out"));
    EXPECT_EQ(wire.client.receive_calls + wire.client.send_calls, 0);
}

TEST_F(LinkOverFakeWire, AtMostThreeCallsAFrame)
{
    // both directions busy for many frames, the peer dribbling a byte a call
    std::string stream = framed(std::string(40, 'p'));
    for (char c : stream)
        arrive(std::string(1, c));
    wire.client.send_limits = std::deque<int32_t>(100, 1);
    link_expect(link.get());
    send(std::string(30, 's'));
    // The bound of 100 ends the loop if the link gets stuck; one byte a frame, the 44 framed bytes
    // coming in and 34 going out need far fewer.
    for (int frame = 0; frame < 100 && (link->receiving || link->sending); frame++) {
        int before = wire.client.receive_calls + wire.client.send_calls;
        pump();
        EXPECT_LE(wire.client.receive_calls + wire.client.send_calls - before, 3);
    }
    EXPECT_EQ(received(), std::string(40, 'p'));
    EXPECT_EQ(wire.client.sent, framed(std::string(30, 's')));
}

TEST_F(LinkOverFakeWire, ReaderAndWriterSpanTheBuffers)
{
    ByteWriter w = link_writer(link.get());
    // The capacity is the payload's alone; the prefix has its own room in front of it.
    EXPECT_EQ(w.capacity, uint64_t(MAX_MESSAGE_SIZE));
    EXPECT_EQ(w.cur, link->send_buffer + MESSAGE_PREFIX_SIZE);
    // Four different bytes show the order: 0x10203 is stored as 03 02 01 00. Nothing is pumped, so
    // the size being over the limit does not matter here.
    link_send(link.get(), 0x10203);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(link->send_buffer), 4), le32(0x10203));

    // Stands in for a received message: the reader must end after these 3 bytes, not at the end of
    // the buffer.
    link->receive_size = 3;
    ByteReader r = link_reader(link.get());
    EXPECT_EQ(r.cur, link->receive_buffer);
    EXPECT_EQ(r.end - r.cur, 3);
}

}  // namespace
