/*
 * Supports network tests that run over real loopback sockets. Payloads are built with the game's
 * own writers, so tests send the bytes the game would. The service table is the platform's, with
 * only the opening of the server replaced, and net_tick drives the link and the screen steps in
 * the order the tests rely on. The raw socket functions bypass the link, so a test can play a peer
 * that sends whatever it likes; their waits for input end at a time limit.
 */
#include "tests/net/net_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "net/net.h"
#include "serial/serial.h"

// The first part goes into the lowest byte, so 127, 0, 0, 1 gives 0x0100007f.
uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

// The extern declaration in the header gives this const external linkage; without it other files
// could not link to it.
const uint32_t LOOPBACK = ipv4(127, 0, 0, 1);

std::string game_bytes(const Game *game, uint8_t controlled)
{
    // Room for the largest board; only the part the writer filled is returned.
    std::vector<uint8_t> bytes(22 + 2 * MAX_CELLS + 5 * MAX_ZELKS);
    ByteWriter w = byte_writer(bytes.data(), bytes.size());
    game_write(&w, game, controlled);
    return std::string(bytes.begin(), bytes.begin() + long(writer_length(&w)));
}

// The id takes bytes 0 and 1 and the version starts at byte 2. The whole array is returned, so the
// two writes must fill HELLO_SIZE.
std::string hello_bytes(uint16_t game_id, uint32_t version)
{
    uint8_t bytes[HELLO_SIZE];
    ByteWriter w = byte_writer(bytes, sizeof bytes);
    write_u16(&w, game_id);
    write_u32(&w, version);
    return std::string(reinterpret_cast<char *>(bytes), sizeof bytes);
}

// The buffer has room for the count and MAX_ACTIONS actions, so tests of larger counts have to put
// their bytes together by hand.
std::string turn_bytes(const std::vector<Action> &actions)
{
    uint8_t bytes[4 + TURN_MESSAGE_ACTION_SIZE * MAX_ACTIONS];
    ByteWriter w = byte_writer(bytes, sizeof bytes);
    turn_message_write(&w, actions.data(), uint32_t(actions.size()));
    return std::string(reinterpret_cast<char *>(bytes), writer_length(&w));
}

// Writes one entry whatever the capacity, so the caller's array must hold at least one.
bool loopback_as_lan(NetAdapter *adapters, int32_t, int32_t *count)
{
    adapters[0] = {LOOPBACK, true, true, false};
    *count = 1;
    return true;
}

Connection *loopback_server_open(NetAddress *out)
{
    return server_open_from(out, loopback_as_lan);
}

PlatformServices loopback_services(void)
{
    // A copy of the table, so replacing an entry here leaves other users of the platform's
    // services alone.
    PlatformServices s = platform_services();
    s.server_open = loopback_server_open;
    return s;
}

// The pump comes first so that the step sees what has just arrived. At most one step runs: a
// screen that a step switches to gets its own step on the next call.
void net_tick(AppState *app, const PlatformServices *services, float dt)
{
    app->input.dt = dt;
    Status link = link_pump(&app->link, services);
    if (link.failed)
        show_error_status(app, SCREEN_MAIN_MENU, link);
    uint32_t state = app->game.turn_state;
    if (app->screen == SCREEN_HOST)
        host_update(app, services);
    else if (app->screen == SCREEN_CONNECTING)
        connecting_update(app, services);
    else if (app->screen == SCREEN_GAME && (state == TURN_WAIT_READY || state == TURN_WAIT_ACTIONS))
        turn_exchange_update(app);
}

// A code that does not parse leaves the joiner untouched. After that the screen and step are set
// even if the client fails to open, and only the result tells the difference.
bool join_by_code(AppState *joiner, const PlatformServices *services, const char *code)
{
    NetAddress host;
    if (join_code_parse(code, &host) != JOIN_CODE_OK)
        return false;
    Status status = link_join(&joiner->link, services, &host);
    joiner->net.connect_step = CONNECT_WAIT;
    joiner->screen = SCREEN_CONNECTING;
    return !status.failed;
}

static sockaddr_in loopback_port(uint16_t port)
{
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// The caller owns the descriptor and must close it; on failure nothing stays open and the result
// is -1.
int raw_connect(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = loopback_port(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

int raw_listen(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Lets a test bind a port again while connections of an earlier test still linger on it.
    int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in at = loopback_port(port);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 && listen(fd, 4) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

int raw_accept(int listener)
{
    // Waits up to two seconds first, since accept alone would block for good if nobody connects.
    pollfd waiting = {listener, POLLIN, 0};
    if (poll(&waiting, 1, 2000) != 1)
        return -1;
    return accept(listener, nullptr, nullptr);
}

bool raw_send(int fd, const std::string &bytes)
{
    // Without MSG_NOSIGNAL, sending to a closed peer would end the test program with SIGPIPE. A
    // partial send counts as failure.
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

std::string raw_receive(int fd, size_t size, int wait_ms)
{
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
        // Short waits of 10 ms bring the loop back to its deadline check.
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, 10) != 1)
            continue;
        char chunk[4096];
        // Asks for no more than is missing, so later bytes stay in the socket for the next call.
        // For 5000 bytes it asks for 4096 at first, then for what is left.
        size_t want = size - got.size() < sizeof chunk ? size - got.size() : sizeof chunk;
        ssize_t n = recv(fd, chunk, want, 0);
        if (n <= 0)
            break;
        got.append(chunk, size_t(n));
    }
    return got;
}

// Data still in the way is read and dropped, since the close only shows after it. An error such as
// a reset counts as closed too.
bool raw_closed_by_peer(int fd, int wait_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, 10) != 1)
            continue;
        char chunk[256];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return true;
    }
    return false;
}
