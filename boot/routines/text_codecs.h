// The routines of the JSON and CSV codecs, bound to global words before the
// library runs; library/json.zep and library/csv.zep take them into their
// contexts and unset the words.
#pragma once
#include <span>

#include "boot/routines/registry.h"

namespace zep::boot::routines {

std::span<const Definition> text_codec_routines();

} // namespace zep::boot::routines
