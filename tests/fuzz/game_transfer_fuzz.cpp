// Any bytes as what a host sends a joiner after its hello, arriving in
// pieces whose sizes the first byte seeds; the end of the bytes is the host
// leaving. The joiner's connecting screen ends as the protocol, read here
// on its own, says: a refusal, a broken stream told with its reason, or a
// well-formed game equal to the one the parts spell, the joiner listening
// on for the game. Never more than the framing's calls a frame, never a
// frame without progress.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "net/net.h"
#include "screens/screens.h"
#include "serial/serial.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/game/game_invariants.h"
#include "tests/net/fake_wire.h"

namespace {

std::string text(const char *format, unsigned long a, unsigned long b = 0)
{
    char line[256];
    snprintf(line, sizeof line, format, a, b);
    return line;
}

// What the joiner must end with: the error text, or (empty) the game whose
// map-format bytes are `game`.
struct Expected {
    std::string error;
    std::vector<uint8_t> game;
};

// The stream read message by message: a 4-byte length, then that many
// bytes; the first answers the hello by its length (0 a wrong id, 1 another
// version), or carries the game's size and its first bytes; every message
// as full as the 65,536 bytes of a message allow.
Expected expected_from(const uint8_t *s, size_t length)
{
    size_t at = 0;
    uint64_t size = 0, done = 0;
    bool first = true;
    Expected e;
    while (first || done < size) {
        if (length - at < MESSAGE_PREFIX_SIZE)
            return {"The other player left the game.", {}};
        uint64_t announced = le32_at(s + at);
        at += MESSAGE_PREFIX_SIZE;
        if (announced > MAX_MESSAGE_SIZE)
            return {text("Error receiving data: size of %lu exceeds maximum receive size of 65536", announced), {}};
        if (length - at < announced)
            return {"The other player left the game.", {}};
        const uint8_t *payload = s + at;
        uint64_t part = announced;
        at += announced;
        if (first) {
            if (announced == 0)
                return {"Wrong join code.", {}};
            if (announced == 1)
                return {"You have incompatible versions of the game.", {}};
            if (announced < 4)
                return {"Error reading game: Nothing left to read (reading u32).", {}};
            size = le32_at(payload);
            if (size > MAP_FORMAT_MAX_SIZE)
                return {text("Error reading game: a game of %lu bytes is larger than any map (%lu).", size,
                             MAP_FORMAT_MAX_SIZE),
                        {}};
            payload += 4;
            part -= 4;
        }
        uint64_t room = first ? MAX_MESSAGE_SIZE - 4 : MAX_MESSAGE_SIZE;
        uint64_t due = size - done < room ? size - done : room;
        if (part != due)
            return {text("Error reading game: a part of %lu bytes came where %lu were due.", part, due), {}};
        e.game.insert(e.game.end(), payload, payload + part);
        done += part;
        first = false;
    }
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static AppState *app = static_cast<AppState *>(calloc(1, sizeof(AppState)));
    static Game *reference = static_cast<Game *>(calloc(1, sizeof(Game)));
    static uint8_t *written = static_cast<uint8_t *>(malloc(MAP_FORMAT_MAX_SIZE));
    static FakeWire *wire = new FakeWire;
    if (size < 1)
        return 0;
    *wire = FakeWire();
    fake_wire = wire;
    memset(&app->link, 0, sizeof app->link);
    memset(&app->net, 0, sizeof app->net);
    PlatformServices services = fake_services();
    app->link.client = FAKE_CLIENT;
    app->screen = SCREEN_CONNECTING;
    app->net.connect_step = CONNECT_WAIT_ANSWER;
    app->input.dt = 0;  // no time limit takes part: the stream's end ends it
    link_expect(&app->link);
    const uint8_t *stream = data + 1;
    size_t length = size - 1;
    arrive_in_pieces(&wire->client, stream, length, data[0], 4096);

    // every frame moves a piece or meets a silent call
    size_t budget = 2 * wire->client.arrivals.size() + 2;
    for (size_t frame = 0; frame < budget && app->screen == SCREEN_CONNECTING; frame++) {
        int calls = wire->client.receive_calls;
        Status link = link_pump(&app->link, &services, 0);
        FUZZ_CHECK(wire->client.receive_calls - calls <= 2);
        if (link.failed)
            show_error_status(app, SCREEN_MAIN_MENU, link);
        else
            connecting_update(app, &services);
        FUZZ_CHECK(app->link.transfer.done <= app->link.transfer.size || !app->link.transfer.begun);
        FUZZ_CHECK(app->link.transfer.size <= MAP_FORMAT_MAX_SIZE);
    }
    FUZZ_CHECK(app->screen != SCREEN_CONNECTING);
    FUZZ_CHECK(app->scratch.top == 0);

    Expected want = expected_from(stream, length);
    ByteReader r = byte_reader(want.game.data(), want.game.size());
    if (want.error.empty()) {
        game_read(&r, &app->scratch, reference);
        if (r.error)
            want.error = std::string("Error reading game: ") + r.message;
    }
    if (!want.error.empty()) {
        FUZZ_CHECK(app->screen == SCREEN_ERROR);
        FUZZ_CHECK(want.error == app->error.text);
        return 0;
    }
    FUZZ_CHECK(app->screen == SCREEN_GAME);
    FUZZ_CHECK(app->game.mode == MODE_NETWORK && app->link.receiving);
    FUZZ_CHECK(game_invariant_problem(&app->game).empty());
    // the same game as the parts spell, written back alike
    ByteWriter w = byte_writer(written, MAP_FORMAT_MAX_SIZE);
    game_write(&w, &app->game, app->game.controlled_player);
    FUZZ_CHECK(!w.error);
    std::vector<uint8_t> joined(written, written + writer_length(&w));
    ByteWriter from_parts = byte_writer(written, MAP_FORMAT_MAX_SIZE);
    game_write(&from_parts, reference, reference->controlled_player);
    FUZZ_CHECK(joined == std::vector<uint8_t>(written, written + writer_length(&from_parts)));
    return 0;
}
