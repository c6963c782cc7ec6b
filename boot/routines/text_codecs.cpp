/*
 * Supplies the registry with the text codec routines (JSON reading and writing, and CSV reading).
 * None of them has a field, so each is bound to a global word.
 */
#include "boot/routines/text_codecs.h"

#include "boot/routines/csv_codec.h"
#include "boot/routines/json_codec.h"

namespace zep::boot::routines {

namespace {

constexpr Definition definitions[] = {
    {"load-json*", "{Read JSON text} input [string!] out [block!] return: [logic!]", json_read,
     nullptr},
    {"to-json*",
     "{Write a value as JSON text} data [any-type!] indent [string! none!] ascii [logic!]"
     " return: [string!]",
     json_write, nullptr},
    {"load-csv*",
     "{Read delimiter-separated text into lines} data [string!] delimiter [char! string!]"
     " quote [char!] trim? [logic!] header? [logic!] ignore-empty? [logic!] strict? [logic!]",
     csv_read, nullptr},
};

} // namespace

// The span views a static array, so it stays valid for the whole program and keeps the array's
// order.
std::span<const Definition> text_codec_routines() {
    return definitions;
}

} // namespace zep::boot::routines
