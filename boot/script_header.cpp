#include <cstdint>

#include "boot/script.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot::script {

namespace {

bool is_header_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// True when the token that ends at `end` is exactly `name`: the text before
// it starts the scan or is a character that cannot belong to a word.
bool token_is(std::string_view text, size_t start, size_t end, std::string_view name) {
    if (end - start < name.size() || text.substr(end - name.size(), name.size()) != name)
        return false;
    size_t first = end - name.size();
    if (first == start) return true;
    char before = text[first - 1];
    return before == ' ' || before == '\t' || before == '\n' || before == '\r' || before == ']' ||
           before == '[' || before == ')' || before == '(' || before == '"' || before == '}';
}

} // namespace

Header find_header(std::string_view text) {
    Header header;
    if (text.size() > UINT32_MAX) text = text.substr(0, UINT32_MAX); // the lexer's limit
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t at = 0;
    while (at < text.size()) {
        Cell scratch;
        value::set_none(&scratch);
        lexer::Options options;
        options.mode = lexer::Mode::scan;
        options.quiet = true;
        lexer::Result r = lexer::transcode(&scratch, bytes + at,
                                           static_cast<uint32_t>(text.size() - at), options);
        if (r.type == 0) break; // nothing but blanks and comments left
        if (r.type < 0) {
            // Not source text (a first line for the shell, remarks): the
            // search goes on at the next line.
            size_t line_end = text.find('\n', at);
            if (line_end == std::string_view::npos) break;
            at = line_end + 1;
            continue;
        }
        size_t end = at + r.consumed;
        bool word = r.type == type_id::word && token_is(text, at, end, "Zep");
        bool system = r.type == type_id::path && token_is(text, at, end, "Zep/System");
        if (word || system) {
            size_t p = end;
            while (p < text.size() && is_header_blank(text[p])) ++p;
            if (p < text.size() && text[p] == '[') {
                header.found = true;
                header.system = system;
                header.offset = end - (system ? 10 : 3);
                return header;
            }
        }
        at = end > at ? end : at + 1;
    }
    return header;
}

} // namespace zep::boot::script
