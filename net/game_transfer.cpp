// The game the host sends to the joiner, in as many messages as it needs:
// the first carries the size of the map format and its first bytes, each
// later one the next bytes, every message as full as the framing allows.
#include "net/net.h"

namespace {

uint32_t smaller(uint64_t a, uint64_t b)
{
    return uint32_t(a < b ? a : b);
}

}  // namespace

Status game_transfer_write(Link *link, const Game *game, uint8_t joiner)
{
    GameTransfer *t = &link->transfer;
    ByteWriter w = byte_writer(t->bytes, sizeof t->bytes);
    game_write(&w, game, joiner);
    if (w.error)
        return status_failed(true, "Error sending game: %s", w.message);
    t->size = uint32_t(writer_length(&w));
    t->done = 0;
    t->begun = 0;
    return status_ok();
}

bool game_transfer_send(Link *link)
{
    GameTransfer *t = &link->transfer;
    if (link->sending)
        return false;
    if (t->begun && t->done == t->size)
        return true;
    ByteWriter w = link_writer(link);
    if (!t->begun)
        write_u32(&w, t->size);
    uint32_t part = smaller(t->size - t->done, w.capacity - writer_length(&w));
    write_bytes(&w, t->bytes + t->done, part);
    t->begun = 1;
    t->done += part;
    link_send(link, writer_length(&w));
    return false;
}

Status game_transfer_receive(Link *link, ScratchArena *scratch, Game *game, bool *complete)
{
    GameTransfer *t = &link->transfer;
    ByteReader r = link_reader(link);
    *complete = false;
    if (!t->begun) {
        uint32_t size = read_u32(&r);
        if (r.error)
            return status_failed(true, "Error reading game: %s", r.message);
        if (size > MAP_FORMAT_MAX_SIZE)
            return status_failed(true, "Error reading game: a game of %lu bytes is larger than any map (%u).",
                                 (unsigned long)size, unsigned(MAP_FORMAT_MAX_SIZE));
        t->size = size;
        t->done = 0;
        t->begun = 1;
    }
    // the sender fills every message: any other size is a broken stream
    uint64_t part = uint64_t(r.end - r.cur);
    uint32_t due = smaller(t->size - t->done, MAX_MESSAGE_SIZE - (link->receive_size - part));
    if (part != due)
        return status_failed(true, "Error reading game: a part of %lu bytes came where %lu were due.",
                             (unsigned long)part, (unsigned long)due);
    read_bytes(&r, t->bytes + t->done, part);
    t->done += uint32_t(part);
    if (t->done < t->size) {
        link_expect_more(link);
        return status_ok();
    }
    ByteReader game_bytes = byte_reader(t->bytes, t->size);
    game_read(&game_bytes, scratch, game);
    if (game_bytes.error)
        return status_failed(true, "Error reading game: %s", game_bytes.message);
    *complete = true;
    return status_ok();
}
