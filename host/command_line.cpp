// The two options of the installed command; anything else is refused, so a
// mistyped option never starts the game by surprise.
#include "host/host.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static const char USAGE[] =
    "Usage: zelks [--help | --version]\n"
    "Starts ZELKS, a two-player turn-based strategy game on a hex grid.\n"
    "Installed, it keeps your maps and settings in $XDG_DATA_HOME/zelks,\n"
    "or ~/.local/share/zelks when XDG_DATA_HOME is not set.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

CommandLineRequest command_line_handle(int argc, char **argv)
{
    CommandLineRequest request = COMMAND_LINE_START;
    for (int i = 1; i < argc; i++) {
        CommandLineRequest asked = strcmp(argv[i], "--help") == 0      ? COMMAND_LINE_HELP
                                   : strcmp(argv[i], "--version") == 0 ? COMMAND_LINE_VERSION
                                                                       : COMMAND_LINE_REFUSED;
        if (asked == COMMAND_LINE_REFUSED) {
            fprintf(stderr, "zelks: unknown option '%s'\n%s", argv[i], USAGE);
            return COMMAND_LINE_REFUSED;
        }
        if (request == COMMAND_LINE_START)
            request = asked;
    }
    if (request == COMMAND_LINE_HELP)
        fputs(USAGE, stdout);
    else if (request == COMMAND_LINE_VERSION)
        printf("zelks %s\n", ZELKS_VERSION);
    // a full disk or a closed pipe shows only once the text leaves the buffer
    if (request != COMMAND_LINE_START && (fflush(stdout) != 0 || ferror(stdout))) {
        fprintf(stderr, "zelks: couldn't write the %s: %s\n", request == COMMAND_LINE_HELP ? "usage" : "version",
                strerror(errno));
        return COMMAND_LINE_UNWRITTEN;
    }
    return request;
}
