// The four user settings and settings.txt, which keeps them between runs.
#include "screens/screens.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "maplib/maplib.h"

static const char SETTINGS_FILE[] = "settings.txt";

enum { SETTINGS_LINE_SIZE = 256, SETTINGS_READ_MAX = 65536 };

// A decimal value, leniently: leading blanks, a sign, the digits up to the
// first other character (none gives 0); only the low 8 bits are kept, so the
// arithmetic is done modulo 256 and no length of digits can overflow.
static uint8_t parse_setting_value(const char *text)
{
    while (isspace((unsigned char)*text))
        text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    uint32_t value = 0;
    for (; isdigit((unsigned char)*text); text++)
        value = (value * 10 + uint32_t(*text - '0')) & 0xFF;
    return uint8_t(negative ? (256 - value) & 0xFF : value);
}

static void settings_apply_line(Settings *settings, char *line)
{
    char *separator = strstr(line, ": ");
    if (line[0] == '#' || !separator)
        return;
    *separator = 0;
    uint8_t value = parse_setting_value(separator + 2);
    if (strcmp(line, "fullscreen") == 0)
        settings->fullscreen = value;
    else if (strcmp(line, "label zelks") == 0)
        settings->label_colors = value;
    else if (strcmp(line, "text size") == 0)
        settings->text_size = value;
    else if (strcmp(line, "previews") == 0)
        settings->show_previews = value;
    else
        debug_log("!! Warning: property %s not recognized.\n", line);
}

void settings_load(Settings *settings)
{
    settings->fullscreen = 1;
    settings->label_colors = 0;
    settings->show_previews = 1;
    settings->text_size = TEXT_SIZE_SMALL;

    // a FIFO or a device by that name counts as unreadable: opening one
    // could wait forever, and reading one might never end
    FILE *file = regular_file_open(SETTINGS_FILE);
    if (!file) {
        settings_save(settings);
        return;
    }
    settings_read(settings, file);
    fclose(file);
}

void settings_read(Settings *settings, FILE *file)
{
    // a file the game never wrote may be any size: the first part is enough
    char line[SETTINGS_LINE_SIZE];
    while (ftell(file) < SETTINGS_READ_MAX && fgets(line, sizeof line, file))
        settings_apply_line(settings, line);
    // only three heights exist
    if (settings->text_size > TEXT_SIZE_BIG)
        settings->text_size = TEXT_SIZE_SMALL;
}

bool settings_save(const Settings *settings)
{
    char text[128];
    int length = snprintf(text, sizeof text, "fullscreen: %d\nlabel zelks: %d\ntext size: %d\npreviews: %d\n",
                          settings->fullscreen, settings->label_colors, settings->text_size, settings->show_previews);
    // written whole through a temporary file: a full disk keeps the old settings
    if (file_replace(SETTINGS_FILE, text, size_t(length)) != 0) {
        printf("!!! Failed to write settings.\n");
        return false;
    }
    return true;
}
