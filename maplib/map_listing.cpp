// The listing of `maps` the map picker shows: the names that can be opened
// and hold the search text, sorted ignoring case. The folder is listed,
// filtered and sorted again only when its stamp or the search text says the
// names may differ.
#include "maplib/maplib.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static bool contains_ignoring_case(const char *name, const char *search)
{
    for (; *name; name++) {
        size_t i = 0;
        while (search[i] && name[i] && tolower((unsigned char)name[i]) == tolower((unsigned char)search[i]))
            i++;
        if (!search[i])
            return true;
    }
    return !search[0];
}

static int compare_ignoring_case(const void *a, const void *b)
{
    return strcasecmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// Keeps the names that can be opened and hold the search text, and sorts
// them; the dropped ones are released at once. Returns how many are kept.
static int32_t names_filter_and_sort(char **names, const char *search)
{
    int32_t kept = 0;
    for (int32_t i = 0; names[i]; i++) {
        if (map_name_usable(names[i]) && contains_ignoring_case(names[i], search))
            names[kept++] = names[i];
        else
            free(names[i]);
    }
    names[kept] = nullptr;
    qsort(names, size_t(kept), sizeof *names, compare_ignoring_case);
    return kept;
}

// Copies the first `count` names, as many as there is room for.
static void listing_fill(MapListing *listing, char *const *names, int32_t count)
{
    bool was_truncated = listing->truncated;
    uint32_t used = 0;
    listing->count = 0;
    listing->truncated = 0;
    for (int32_t i = 0; i < count; i++) {
        size_t size = strlen(names[i]) + 1;
        if (listing->count == MAP_LISTING_NAMES || size > MAP_LISTING_BYTES - used) {
            listing->truncated = 1;
            break;
        }
        memcpy(&listing->bytes[used], names[i], size);
        listing->offsets[listing->count++] = used;
        used += uint32_t(size);
    }
    if (listing->truncated && !was_truncated)
        printf("Listing only the first %d of %d maps.\n", listing->count, count);
}

// The stamp is taken before the folder is read, so that a change in between
// shows as a new stamp on the next call.
void map_listing_update(MapListing *listing, const PlatformServices *services, const char *search)
{
    FolderStamp stamp;
    bool stamped = services->folder_stamp("maps", &stamp);
    if (listing->reusable && stamped && folder_stamps_equal(stamp, listing->stamp) &&
        strcmp(listing->search, search) == 0)
        return;

    char **names = services->list_directory("maps");
    listing->problem[0] = 0;
    if (!names) {
        char reason[MAP_REASON_SIZE];
        maps_folder_reason(errno, reason, sizeof reason);
        snprintf(listing->problem, sizeof listing->problem, "Couldn't list the maps: %.600s.", reason);
    }
    listing_fill(listing, names, names ? names_filter_and_sort(names, search) : 0);
    folder_list_free(names);
    listing->reusable = stamped && stamp.settled;
    listing->stamp = stamp;
    strncpy(listing->search, search, sizeof listing->search - 1);
    listing->search[sizeof listing->search - 1] = 0;
}

const char *map_listing_name(const MapListing *listing, int32_t index)
{
    return &listing->bytes[listing->offsets[index]];
}

bool map_listing_has(const MapListing *listing, const char *name)
{
    for (int32_t i = 0; i < listing->count; i++)
        if (strcmp(map_listing_name(listing, i), name) == 0)
            return true;
    return false;
}
