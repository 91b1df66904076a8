// The joiner's hello, the game id of its join code and its protocol version,
// and the host's answer to it.
#include "net/net.h"

// The refusals, framed: an empty message for a wrong game id, one byte for
// another version (the joiner only looks at the length).
static const uint8_t WRONG_ID_ANSWER[MESSAGE_PREFIX_SIZE] = {0, 0, 0, 0};
static const uint8_t WRONG_VERSION_ANSWER[MESSAGE_PREFIX_SIZE + 1] = {1, 0, 0, 0, 0};

Hello hello_read(ByteReader *r)
{
    Hello hello;
    hello.game_id = read_u16(r);
    hello.version = read_u32(r);
    return hello;
}

void hello_write(ByteWriter *w, uint16_t game_id)
{
    write_u16(w, game_id);
    write_u32(w, NET_VERSION);
}

HelloVerdict hello_check(const Hello &hello, uint16_t link_id)
{
    if (hello.game_id != link_id)
        return HELLO_WRONG_ID;
    if (hello.version != NET_VERSION)
        return HELLO_WRONG_VERSION;
    return HELLO_ACCEPTED;
}

void hello_refuse(Link *link, const PlatformServices *services, HelloVerdict verdict)
{
    if (verdict == HELLO_WRONG_ID)
        services->server_send(link->server, WRONG_ID_ANSWER, sizeof WRONG_ID_ANSWER);
    else
        services->server_send(link->server, WRONG_VERSION_ANSWER, sizeof WRONG_VERSION_ANSWER);
    services->server_close_peer(link->server);
}

HelloAnswer hello_answer(const Link *link)
{
    if (link->receive_size == 0)
        return ANSWER_WRONG_ID;
    if (link->receive_size == 1)
        return ANSWER_WRONG_VERSION;
    return ANSWER_GAME;
}
