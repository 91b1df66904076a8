// Any bytes as what the other side sends over the link, arriving in pieces
// whose sizes the first byte seeds, with silent calls between them; the end
// of the bytes is the other side leaving. Every message within the limit
// comes out whole and in order, never more than two receives a frame; a
// length above the limit is told as an internal failure; the end as "The
// other player left the game.".
#include <stdlib.h>
#include <string.h>

#include "net/net.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/net/fake_wire.h"

namespace {

// Pieces of 1 to 16 bytes, now and then a call that finds nothing.
void arrive_in_pieces(FakeEnd *end, const uint8_t *bytes, size_t size, uint32_t seed)
{
    size_t at = 0;
    while (at < size) {
        seed = seed * 1664525u + 1013904223u;
        if ((seed >> 28) == 0) {
            end->arrivals.push_back({"", 0});
            continue;
        }
        size_t piece = 1 + (seed >> 24) % 16;
        piece = piece < size - at ? piece : size - at;
        end->arrivals.push_back({std::string(reinterpret_cast<const char *>(bytes + at), piece), 0});
        at += piece;
    }
    end->arrivals.push_back({"", NET_PEER_LEFT});
}

uint32_t le32_at(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Link *link = static_cast<Link *>(calloc(1, sizeof(Link)));
    static FakeWire *wire = new FakeWire;
    if (size < 1)
        return 0;
    *wire = FakeWire();
    fake_wire = wire;
    memset(link, 0, sizeof *link);
    PlatformServices services = fake_services();
    link->client = FAKE_CLIENT;
    const uint8_t *stream = data + 1;
    size_t length = size - 1;
    arrive_in_pieces(&wire->client, stream, length, data[0]);

    // each message as the stream spells it, until the first that cannot come
    size_t at = 0;
    for (;;) {
        bool whole_prefix = length - at >= MESSAGE_PREFIX_SIZE;
        uint64_t announced = whole_prefix ? le32_at(stream + at) : 0;
        bool too_long = whole_prefix && announced > MAX_MESSAGE_SIZE;
        bool arrives = whole_prefix && !too_long && length - at - MESSAGE_PREFIX_SIZE >= announced;

        link_expect(link);
        // every frame moves at least a byte or meets a silent call
        size_t budget = 2 * wire->client.arrivals.size() + 2;
        Status status = status_ok();
        for (size_t frame = 0; frame < budget && link->receiving && !status.failed; frame++) {
            int calls = wire->client.receive_calls;
            status = link_pump(link, &services);
            FUZZ_CHECK(wire->client.receive_calls - calls <= 2);
            FUZZ_CHECK(link->prefix_count <= MESSAGE_PREFIX_SIZE);
            FUZZ_CHECK(link->received <= link->receive_size);
        }
        FUZZ_CHECK(!link->receiving);
        if (!arrives) {
            FUZZ_CHECK(status.failed);
            FUZZ_CHECK(status.internal == too_long);
            FUZZ_CHECK(too_long || strcmp(status.message, "The other player left the game.") == 0);
            FUZZ_CHECK(link->receive_size == 0 && link->prefix_count == 0);
            return 0;
        }
        FUZZ_CHECK(!status.failed);
        FUZZ_CHECK(link->receive_size == announced);
        FUZZ_CHECK(memcmp(link->receive_buffer, stream + at + MESSAGE_PREFIX_SIZE, announced) == 0);
        at += MESSAGE_PREFIX_SIZE + announced;
    }
}
