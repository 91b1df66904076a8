// Any bytes as settings.txt: the four settings come out as the reading
// rules give them, worked out here another way: the file in pieces of at
// most 255 bytes, each ended by a line feed; a NUL ends a piece's text;
// "#" lines and lines without ": " skipped; the key before the first ": "
// compared exactly; the value's leading white space, sign and digits, of
// which only the low 8 bits count; the later of two alike; a text size past
// the three there are read as the first.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "screens/screens.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

enum { PIECE_MAX = 255 };

struct Wanted {
    uint8_t fullscreen = 1, label_colors = 0, text_size = 0, show_previews = 1;
};

// The low 8 bits of a decimal number lie in its last eight digits, since
// 10^8 is a multiple of 256.
uint8_t value_of(const std::string &text)
{
    size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0;
    bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+')
        at++;
    size_t end = text.find_first_not_of("0123456789", at);
    std::string digits = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (digits.size() > 8)
        digits = digits.substr(digits.size() - 8);
    unsigned long low = digits.empty() ? 0 : strtoul(digits.c_str(), nullptr, 10) % 256;
    return uint8_t(negative ? (256 - low) % 256 : low);
}

void expect_piece(Wanted *s, const std::string &piece)
{
    std::string text(piece.c_str());
    size_t separator = text.find(": ");
    if (text.empty() || text[0] == '#' || separator == std::string::npos)
        return;
    std::string key = text.substr(0, separator);
    uint8_t value = value_of(text.substr(separator + 2));
    if (key == "fullscreen")
        s->fullscreen = value;
    else if (key == "label zelks")
        s->label_colors = value;
    else if (key == "text size")
        s->text_size = value;
    else if (key == "previews")
        s->show_previews = value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Wanted want;
    std::string piece;
    for (size_t i = 0; i < size; i++) {
        piece += char(data[i]);
        if (data[i] == '\n' || piece.size() == PIECE_MAX) {
            expect_piece(&want, piece);
            piece.clear();
        }
    }
    expect_piece(&want, piece);
    if (want.text_size > TEXT_SIZE_BIG)
        want.text_size = TEXT_SIZE_SMALL;

    Wanted defaults;
    Settings settings = {};
    settings.fullscreen = defaults.fullscreen;
    settings.label_colors = defaults.label_colors;
    settings.text_size = defaults.text_size;
    settings.show_previews = defaults.show_previews;
    FILE *file = size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : fopen("/dev/null", "r");
    FUZZ_CHECK(file != nullptr);
    settings_read(&settings, file);
    fclose(file);
    FUZZ_CHECK(settings.fullscreen == want.fullscreen);
    FUZZ_CHECK(settings.label_colors == want.label_colors);
    FUZZ_CHECK(settings.text_size == want.text_size);
    FUZZ_CHECK(settings.show_previews == want.show_previews);
    return 0;
}
