// find-script-header: where a script's Zep header starts, found with the
// lexer so that "Zep [" inside a string or a comment before the header is
// not taken for it.
#include <string>

#include "boot/routines/codes.h"
#include "boot/script.h"
#include "datatypes/string_buffer.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

// The number of characters in the first `bytes` bytes of UTF-8 text.
int32_t characters_in(const std::string& text, size_t bytes) {
    int32_t count = 0;
    for (size_t i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

} // namespace

const Cell* find_script_header(Cell* const* arguments, int32_t) {
    std::string text = string::utf8_of(arguments[0]);
    script::Header header = script::find_header(text);
    Cell* result = stack::push(arguments[0]);
    if (!header.found) {
        value::set_none(result);
        return result;
    }
    result->data1 =
        static_cast<uint32_t>(value::series_head(result) + characters_in(text, header.offset));
    return result;
}

} // namespace zep::boot::routines
