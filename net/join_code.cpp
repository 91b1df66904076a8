// The join code: the host's IPv4 address, the low four bits of its port and
// the game id, in 7 lower-case hexadecimal digits on a 192.168.0.x network
// and 13 anywhere else.
#include "net/net.h"

#include <stdio.h>
#include <string.h>

enum { SHORT_CODE_LENGTH = 7, LONG_CODE_LENGTH = 13, PORT_BITS = 0xf };

static uint8_t octet(uint32_t address, int i)
{
    return uint8_t(address >> (8 * i));
}

static bool short_form(uint32_t address)
{
    return octet(address, 0) == 192 && octet(address, 1) == 168 && octet(address, 2) == 0;
}

void join_code_format(const NetAddress *address, char code[JOIN_CODE_SIZE])
{
    uint32_t a = address->address;
    unsigned port_bits = address->port & PORT_BITS, id = address->game_id;
    if (short_form(a))
        snprintf(code, JOIN_CODE_SIZE, "%02x%01x%04x", unsigned(octet(a, 3)), port_bits, id);
    else
        snprintf(code, JOIN_CODE_SIZE, "%02x%02x%02x%02x%01x%04x", unsigned(octet(a, 0)), unsigned(octet(a, 1)),
                 unsigned(octet(a, 2)), unsigned(octet(a, 3)), port_bits, id);
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads fields of the given digit counts one after the other; returns how
// many were read whole before the first character that is no digit.
static int read_hex_fields(const char *text, const int *digits, int count, uint32_t *fields)
{
    for (int f = 0; f < count; f++) {
        fields[f] = 0;
        for (int d = 0; d < digits[f]; d++) {
            int value = hex_digit(*text++);
            if (value < 0)
                return f;
            fields[f] = fields[f] << 4 | uint32_t(value);
        }
    }
    return count;
}

JoinCodeParse join_code_parse(const char *code, NetAddress *address)
{
    // octets first, then the port digit and the game id
    static const int SHORT_DIGITS[3] = {2, 1, 4};
    static const int LONG_DIGITS[6] = {2, 2, 2, 2, 1, 4};
    uint32_t f[6];
    NetAddress out = {0, NET_BASE_PORT, 0};
    size_t length = strlen(code);
    if (length == SHORT_CODE_LENGTH) {
        if (read_hex_fields(code, SHORT_DIGITS, 3, f) < 3)
            return JOIN_CODE_BAD_SHORT;
        out.address = 192u | 168u << 8 | f[0] << 24;
        out.port = uint16_t(out.port | f[1]);
        out.game_id = uint16_t(f[2]);
    } else if (length == LONG_CODE_LENGTH) {
        if (read_hex_fields(code, LONG_DIGITS, 6, f) < 6)
            return JOIN_CODE_BAD_LONG;
        out.address = f[0] | f[1] << 8 | f[2] << 16 | f[3] << 24;
        out.port = uint16_t(out.port | f[4]);
        out.game_id = uint16_t(f[5]);
    } else {
        return JOIN_CODE_BAD_LENGTH;
    }
    *address = out;
    return JOIN_CODE_OK;
}
