// The joiner's hello: the game id of its join code and its protocol version.
#include "net/net.h"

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
