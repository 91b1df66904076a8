// Statuses: what a call below the screens reports instead of showing it.
#include "host/host.h"

#include <stdarg.h>
#include <stdio.h>

Status status_ok(void)
{
    Status status;
    status.failed = false;
    status.internal = false;
    status.message[0] = 0;
    return status;
}

Status status_failed(bool internal, const char *format, ...)
{
    Status status;
    status.failed = true;
    status.internal = internal;
    va_list args;
    va_start(args, format);
    vsnprintf(status.message, sizeof status.message, format, args);
    va_end(args);
    return status;
}
