// Any bytes as a joiner's hello on the host: the host answers a wrong id
// with an empty message and another version with one byte, drops the joiner
// and waits for the next; only the right id and version get the game. The
// host never shows an error for a hello.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "net/net.h"
#include "screens/screens.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/net/fake_wire.h"

enum : uint16_t { GAME_ID = 0x1234 };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static AppState *app = static_cast<AppState *>(calloc(1, sizeof(AppState)));
    static FakeWire *wire = new FakeWire;
    // the version line of every refused hello would flood the log
    static FILE *quiet = freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (size > MAX_MESSAGE_SIZE)
        return 0;
    *wire = FakeWire();
    fake_wire = wire;
    memset(&app->link, 0, sizeof app->link);
    PlatformServices services = fake_services();
    game_init_default(&app->game);
    app->game.controlled_player = 1;
    app->link.server = FAKE_SERVER;
    app->link.link_id = GAME_ID;
    app->screen = SCREEN_HOST;
    app->net.host_step = HOST_WAIT_PEER;
    wire->peer_waiting = true;
    wire->server.arrivals.push_back({framed(std::string(reinterpret_cast<const char *>(data), size)), 0});

    for (int frame = 0; frame < 3; frame++) {
        FUZZ_CHECK(!link_pump(&app->link, &services).failed);
        host_update(app, &services);
    }
    FUZZ_CHECK(!app->link.receiving && !app->link.sending);

    uint16_t id = size >= 2 ? uint16_t(data[0] | data[1] << 8) : 0;
    uint32_t version = size >= HELLO_SIZE ? uint32_t(data[2] | data[3] << 8 | data[4] << 16 | uint32_t(data[5]) << 24) : 0;
    bool accepted = id == GAME_ID && version == NET_VERSION;
    FUZZ_CHECK(app->screen == (accepted ? SCREEN_GAME : SCREEN_HOST));
    if (id != GAME_ID) {
        FUZZ_CHECK(app->net.host_step == HOST_WAIT_PEER && wire->server.closes == 1);
        FUZZ_CHECK(wire->server.sent == std::string(4, '\0'));
    } else if (version != NET_VERSION) {
        FUZZ_CHECK(app->net.host_step == HOST_WAIT_PEER && wire->server.closes == 1);
        FUZZ_CHECK(wire->server.sent == le32(1) + std::string(1, '\0'));
    } else {
        // the game went out, for player 0
        FUZZ_CHECK(app->net.host_step == HOST_SEND_GAME && wire->server.closes == 0);
        FUZZ_CHECK(wire->server.sent.size() > MESSAGE_PREFIX_SIZE + 9);
        FUZZ_CHECK(wire->server.sent[MESSAGE_PREFIX_SIZE + 9] == 0);
    }
    return 0;
}
