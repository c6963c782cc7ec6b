// The scan loop and the structural scanners: blocks, parens, maps, paths,
// point literals, braced strings, constructions, comments and errors.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/map.h"
#include "datatypes/registry.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/lexer_internal.h"
#include "services/lexer_tables.h"

namespace zep::lexer {

namespace {

// Needs both a callback (its type neither none nor 0) and the event's bit in the mask. Without a
// callback, no event is ever reported.
bool wants(const State& s, Event e) {
    return cell_type(&s.callback) != type_id::none && cell_type(&s.callback) != 0 &&
           (s.event_mask & event_bit(e));
}

// Only whole and one modes put cells into output. Other modes scan and report without building.
bool building(const State& s) {
    return s.mode == Mode::whole || s.mode == Mode::one;
}

uint32_t count_line_feeds(const uint8_t* p, const uint8_t* end) {
    uint32_t n = 0;
    for (; p < end; ++p) n += *p == '\n';
    return n;
}

// Finds the next token from s.position: runs the machine from the start
// state and records the token in the state. Between tokens the machine only
// stays in its start state on blanks (bytes 1 to 32), which a tight loop
// skips; the flags gather every byte's entry up to the one that ends the
// token, and lines are counted afterwards in the few tokens that hold a
// line feed.
void next_token(State& s) {
    const uint8_t* p = s.position;
    const uint8_t* const end = s.input_end;
    uint32_t line = s.line;
    uint8_t state = s.start_state;
    // Blanks are skipped only from the between state. Other start states, such as inside braces or
    // at a path element, hand every byte to the machine.
    if (state == state::between) {
        // The byte minus one, taken as a uint8, accepts 1..32. NUL wraps to 255 and stops the
        // loop, so NUL reaches the machine and scan_eof refuses it.
        while (p < end && static_cast<uint8_t>(*p - 1) < 0x20) {
            line += *p == '\n';
            ++p;
        }
    }
    const uint8_t* const start = p;
    uint32_t flags = 0;
    uint8_t next;
    for (;;) {
        if (p == end) {
            // The end of input acts as its own class, so each state decides how a token ends at
            // end of input.
            next = tables.next[state][class_end];
            break;
        }
        uint32_t entry = tables.classes[*p];
        flags |= entry;
        // The low byte of a class entry is the byte's class; its higher bits are flags gathered
        // into the token.
        next = tables.next[state][static_cast<uint8_t>(entry)];
        // A final state leaves p on the byte that ended the token. For closing delimiters,
        // token_end is the delimiter itself.
        if (next >= first_final_state) break;
        ++p;
        state = next;
        // A nonzero run_of marks a state that loops on itself over a set of bytes.
        if (uint8_t run = tables.run_of[state]) {
            // Four bytes a step while all four keep the state, then one.
            const uint32_t* keeps = tables.runs[run - 1];
            while (end - p >= 4) {
                uint32_t a = keeps[p[0]];
                uint32_t b = keeps[p[1]];
                uint32_t c = keeps[p[2]];
                uint32_t d = keeps[p[3]];
                // Four bytes are taken only when all four keep the state. Otherwise the
                // byte-by-byte loop finds the exact stop.
                if (!(a & b & c & d & run_keeps)) break;
                flags |= a | b | c | d;
                p += 4;
            }
            while (p < end && (keeps[*p] & run_keeps)) flags |= keeps[*p++];
        }
    }
    // Line feeds skipped before the token are held as pending, to mark the value that begins here.
    if (line != s.line) s.line_pending = true;
    // Line feeds inside a token are counted only when some byte raised the line flag.
    if (flags & scan_flag::line) line += count_line_feeds(start, p);
    s.token_start = start;
    s.token_end = p;
    // lines_spanned counts both the blanks skipped before the token and the token's own line
    // feeds.
    s.lines_spanned = line - s.line;
    s.line = line;
    s.previous_state = state;
    s.type = tables.state_type[next];
    // The token class is the final state's offset from first_final_state.
    s.token_class = static_cast<uint8_t>(next - first_final_state);
    s.flags = flags & flag::mask;
}

// Where a token ends for events and skipping: one past a closing delimiter
// that belongs to the token.
const uint8_t* token_extent(const State& s) {
    switch (s.token_class) {
    case token::block_open:
    case token::block_close:
    case token::paren_open:
    case token::paren_close:
    case token::brace_open:
    case token::brace_close:
    case token::map_open:
    case token::construct:
    case token::string:
    case token::char_:
    case token::binary:
    case token::point:
    case token::tag:
        // These tokens end on their closing delimiter, which is included unless the token ran into
        // the end of input.
        return s.token_end < s.input_end ? s.token_end + 1 : s.token_end;
    case token::file:
        // A file token takes the byte at token_end only when it is a closing quote.
        return s.token_end < s.input_end && *s.token_end == '"' ? s.token_end + 1 : s.token_end;
    default:
        return s.token_end;
    }
}

uint32_t output_tail() {
    return static_cast<uint32_t>(output.size());
}

// The marker takes the new-line mark of the value it opens.
void push_marker(State& s, uint8_t kind, uint8_t path_type, const uint8_t* at) {
    // Nesting deeper than max_nesting raises an internal error rather than growing without bound.
    if (s.nesting.size() >= max_nesting) error::fire_named(error::Category::internal, "too-deep");
    // The position is stored as an offset from input_start, together with the output index where
    // the series' cells will begin.
    s.nesting.push_back(Marker{kind, path_type, output_tail(),
                               static_cast<uint32_t>(at - s.input_start), s.line, s.value_line});
    // Cleared so the first value inside does not inherit the mark that belongs to the series.
    s.value_line = false;
}

const uint8_t* marker_position(const State& s, const Marker& m) {
    return s.input_start + m.position;
}

uint8_t marker_type(const Marker& m) {
    switch (m.kind) {
    case token::block_open:
        return type_id::block;
    case token::paren_open:
        return type_id::paren;
    case token::map_open:
        return type_id::map;
    default:
        // Path markers carry their own type: path, lit-path or get-path.
        return m.path_type;
    }
}

// Replaces the cells produced since `from` by one series of the type,
// marked as beginning a line when new_line is set.
void build_series(uint32_t from, uint8_t type, bool new_line) {
    uint32_t n = output_tail() - from;
    // Rooted: making a map's table allocates while the block is held only here.
    gc::RootedCell series;
    // A map is first made as a block holding the cells, then turned into a map over the same n
    // cells.
    block::make_at_with(series.get(), static_cast<int32_t>(n),
                        type == type_id::map ? uint8_t{type_id::block} : type);
    if (n) {
        SeriesBuffer* buffer = node_buffer(value::series_node(series.get()));
        unsigned char* cells = series::alloc_tail_bytes(buffer, n * sizeof(Cell));
        std::memcpy(cells, output.data() + from, n * sizeof(Cell));
    }
    if (type == type_id::map) map::make_at(series.get(), n);
    // The n cells since `from` are removed and replaced by the single series cell.
    output.resize(from);
    output.push_back(*series);
    if (new_line) output.back().header |= cell_flag_new_line;
}

// A value is complete at the current level: a path either goes on with its
// next element or ends here.
void value_done(State& s, uint8_t type) {
    // Each pass either continues the innermost path or closes it. Closing one completes a value
    // one level out, which may in turn close an enclosing path.
    while (!s.nesting.empty() && s.nesting.back().kind == token::path) {
        const uint8_t* p = s.position;
        // A '/' right after the value continues the path, and the next token is scanned from the
        // path_element state.
        if (p < s.input_end && *p == '/') {
            s.position = p + 1;
            s.start_state = state::path_element;
            return;
        }
        Marker m = s.nesting.back();
        uint8_t path_type = m.path_type;
        if (p < s.input_end && *p == ':') {
            // A trailing ':' turns only a plain path into a set-path. A get-path or lit-path
            // followed by ':' is an error spanning the whole path.
            if (path_type != type_id::path) throw_error(s, marker_position(s, m), p + 1, path_type);
            path_type = type_id::set_path;
            s.position = p + 1;
        }
        s.nesting.pop_back();
        if (building(s)) build_series(m.output_index, path_type, m.new_line);
        type = path_type;
        fire_event(s, Event::close, path_type, marker_position(s, m), s.position);
    }
    // Only values at top level are counted. value_type keeps the latest one, and scan returns it.
    if (s.nesting.empty()) {
        ++s.values_done;
        s.value_type = type;
    }
}

// Runs the loader of a value token and reports it.
void load_token(State& s, uint8_t cls, const uint8_t* start, const uint8_t* end, uint32_t flags) {
    Loader loader = loaders[cls];
    // A token class with no loader is reported as an error of the token's type.
    if (!loader) throw_error(s, start, end, s.type);
    if (wants(s, Event::scan)) {
        s.moved = false;
        bool go = fire_event(s, Event::scan, s.type, start, token_extent(s));
        // The scan callback moved the input, so this token is abandoned and scanning continues
        // from the new position.
        if (s.moved) return;
        if (!go) {
            // A false answer skips the token without loading it.
            s.position = token_extent(s);
            return;
        }
    }
    if (s.mode == Mode::prescan) {
        // Prescan mode runs no loader; it only steps past the token and counts the value.
        s.position = token_extent(s);
        value_done(s, s.type);
        return;
    }
    bool load = building(s);
    uint32_t before = output_tail();
    loader(s, start, end, flags, load);
    // The pending new-line mark goes on the first cell the loader produced.
    if (load && output_tail() > before && s.value_line) output[before].header |= cell_flag_new_line;
    s.value_line = false;
    if (load && output_tail() > before && wants(s, Event::load)) {
        Cell loaded = output.back();
        if (!fire_event(s, Event::load, cell_type(&loaded), start, s.position, &loaded)) {
            // A false answer from the load callback discards the cells just loaded, and the value
            // is not counted.
            output.resize(before);
            return;
        }
    }
    // Reports the type of the built cell if one was produced, or else the token's scanned type.
    value_done(s, load && output_tail() > before ? cell_type(&output.back()) : s.type);
}

// ---- Structural scanners ------------------------------------------------------

void scan_eof(State& s) {
    if (s.token_end < s.input_end) {
        // A NUL byte: refused rather than taken as the end of the text.
        throw_bad_char(s, s.token_end, s.token_end + 1);
    }
    s.position = s.input_end;
    if (s.nesting.empty()) return;
    const Marker& m = s.nesting.back();
    // A paren marker reports a missing ')'. Every other marker, including maps and paths, reports
    // a missing ']'.
    char missing = m.kind == token::paren_open ? ')' : ']';
    throw_missing(s, marker_position(s, m), missing);
}

void scan_error(State& s, uint8_t entry_state) {
    const uint8_t* start = s.token_start;
    const uint8_t* at = s.token_end;
    if (entry_state == state::in_braces) {
        // Running out inside braces is reported at the outermost '{' recorded in brace_start.
        throw_missing(s, s.brace_start, '}');
    }
    if (entry_state == state::point) {
        // A point token starts after its "(", so start - 1 is the paren the error points at.
        if (at >= s.input_end) throw_missing(s, start - 1, ')');
        throw_error(s, start - 1, at, type_id::point2d);
    }
    if (at < s.input_end && start == at) {
        uint8_t cls = static_cast<uint8_t>(tables.classes[*at]);
        // An empty token stopped on a byte of class 36 or 38 is a bad character, and a stray '}'
        // reports a missing '{'.
        if (cls == 36 || cls == 38) throw_bad_char(s, at, at + 1);
        if (*at == '}') throw_missing(s, at, '{');
    }
    // Otherwise the error takes the type of the state the machine was in when it failed.
    uint8_t type = tables.state_type[s.previous_state];
    throw_error(s, start, at, type);
}

// An even number of values from `from` on, with keys a map can hold.
bool is_map_content(uint32_t from) {
    // An odd count can never pair keys with values. Keys sit at even offsets from `from`.
    if ((output_tail() - from) % 2) return false;
    for (uint32_t i = from; i < output_tail(); i += 2) {
        if (!map::is_valid_key_type(cell_type(&output[i]))) return false;
    }
    return true;
}

void open_series(State& s, uint8_t kind, uint8_t type, const uint8_t* at, const uint8_t* after) {
    push_marker(s, kind, 0, at);
    s.position = after;
    fire_event(s, Event::open, type, at, after);
}

void close_series(State& s, uint8_t closer) {
    const uint8_t* at = s.token_end;
    if (s.nesting.empty()) {
        throw_missing(s, at, closer == ']' ? '[' : '(');
    }
    Marker m = s.nesting.back();
    // ']' closes a block or a map, and ')' closes only a paren. If a path is on top, the closer is
    // a bad character inside the path.
    bool fits = closer == ']' ? (m.kind == token::block_open || m.kind == token::map_open)
                              : m.kind == token::paren_open;
    if (!fits) {
        if (m.kind == token::path) throw_bad_char(s, at, at + 1);
        throw_missing(s, at, closer == ']' ? ')' : ']');
    }
    uint8_t type = marker_type(m);
    // Map content is checked only while building, since otherwise output holds no cells to check.
    if (type == type_id::map && building(s) && !is_map_content(m.output_index))
        throw_error(s, marker_position(s, m), at + 1, type_id::map);
    s.nesting.pop_back();
    s.position = at + 1;
    if (building(s)) build_series(m.output_index, type, m.new_line);
    fire_event(s, Event::close, type, at, at + 1);
    value_done(s, type);
}

bool is_point_byte(uint8_t b) {
    if (b >= '0' && b <= '9') return true;
    switch (b) {
    case '+':
    case '-':
    case '.':
    case '#':
    case ' ':
    case '\t':
    case 'N':
    case 'n':
    case 'a':
    case 'A':
    case 'I':
    case 'i':
    case 'F':
    case 'f':
        return true;
    default:
        return false;
    }
}

// True when the characters after "(" run up to a comma through digits,
// signs, points, "#", NaN and INF letters and blanks.
bool opens_point(const State& s, const uint8_t* after) {
    // For example, "(1, 2)" opens a point and "(1 2)" does not. A comma right after "(" fails
    // because the run before it is empty.
    for (const uint8_t* p = after; p < s.input_end; ++p) {
        if (*p == ',') return p > after;
        if (!is_point_byte(*p)) return false;
    }
    return false;
}

void scan_paren_open(State& s) {
    const uint8_t* at = s.token_end;
    // A point pushes no marker. Its body is scanned from the point state as a single token.
    if (opens_point(s, at + 1)) {
        s.position = at + 1;
        s.start_state = state::point;
        fire_event(s, Event::open, type_id::point2d, at, at + 1);
        return;
    }
    open_series(s, token::paren_open, type_id::paren, at, at + 1);
}

void scan_brace_open(State& s) {
    const uint8_t* at = s.token_end;
    // Only the outermost '{' records the start and fires the open event. Nested braces only deepen
    // the count.
    if (s.brace_depth == 0) {
        s.brace_start = at;
        s.brace_flags = 0;
        fire_event(s, Event::open, type_id::string, at, at + 1);
    }
    s.brace_flags |= s.flags;
    ++s.brace_depth;
    s.position = at + 1;
    s.start_state = state::in_braces;
}

void scan_brace_close(State& s) {
    const uint8_t* at = s.token_end;
    // The width flags of every piece decide the width of the whole string.
    s.brace_flags |= s.flags;
    // A nested '}' only lowers the depth, and scanning stays inside the braces.
    if (--s.brace_depth > 0) {
        s.position = at + 1;
        s.start_state = state::in_braces;
        return;
    }
    uint32_t flags = s.brace_flags;
    s.brace_flags = 0;
    s.type = type_id::string;
    s.token_start = s.brace_start;
    s.preset_type = 0;
    const uint8_t* start = s.brace_start;
    fire_event(s, Event::close, type_id::string, at, at + 1);
    // The loader gets the whole span, from the outer '{' up to the final '}', with the flags of
    // every piece.
    load_token(s, token::brace_close, start, at, flags);
    // Unless the loader or a callback has already moved past the closing brace, scanning resumes
    // just after it.
    if (s.position <= at) s.position = at + 1;
}

void scan_map_open(State& s) {
    open_series(s, token::map_open, type_id::map, s.token_start, s.token_end + 1);
}

// The head element of a path: a word directly followed by "/".
void scan_path(State& s) {
    const uint8_t* start = s.token_start;
    const uint8_t* end = s.token_end;
    uint8_t path_type = type_id::path;
    // "'a/b" is a lit-path and ":a/b" is a get-path. The prefix is skipped before the head word is
    // loaded.
    if (*start == '\'') path_type = type_id::lit_path;
    if (*start == ':') path_type = type_id::get_path;
    // The marker is pushed before the head word is loaded, so the head's cell falls inside the
    // path's span of output.
    push_marker(s, token::path, path_type, start);
    fire_event(s, Event::open, path_type, start, end);
    if (path_type != type_id::path) ++start;
    uint32_t flags = 0;
    for (const uint8_t* p = start; p < end; ++p) flags |= tables.classes[*p] & flag::mask;
    s.previous_state = 52;
    s.type = type_id::word;
    Loader loader = loaders[token::word];
    if (!loader) throw_error(s, start, end, type_id::word);
    if (s.mode != Mode::prescan) loader(s, start, end, flags, building(s));
    // token_end is on the '/', so scanning resumes after it.
    s.position = end + 1;
    s.start_state = state::path_element;
}

struct Keyword {
    const char* name;
    uint8_t type;
    uint32_t value;
    uint32_t length;
};
// Each length must equal the length of its name, because matching compares lengths first.
constexpr Keyword keywords[] = {{"true", type_id::logic, 1, 4},
                                {"false", type_id::logic, 0, 5},
                                {"none", type_id::none, 0, 4},
                                {"unset", type_id::unset, 0, 5}};

// Compares n ASCII bytes, ignoring case.
bool same_letters(const uint8_t* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t x = a[i];
        uint8_t y = static_cast<uint8_t>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<uint8_t>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<uint8_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// "#(" ... ")": a logic, none or unset keyword, or a datatype name.
void scan_construct(State& s) {
    const uint8_t* start = s.token_start;
    const uint8_t* close = s.token_end;
    const uint8_t* p = start + 2;
    const uint8_t* q = close;
    while (p < q && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    while (q > p && (q[-1] == ' ' || q[-1] == '\t' || q[-1] == '\r' || q[-1] == '\n')) --q;
    uint32_t n = static_cast<uint32_t>(q - p);
    Cell made;
    bool found = false;
    for (const Keyword& k : keywords) {
        // Keywords are matched with memcmp and so are case-sensitive, unlike datatype names.
        if (k.length == n && std::memcmp(p, k.name, n) == 0) {
            value::set_cell(&made, k.type, k.value);
            found = true;
        }
    }
    for (uint32_t t = 1; !found && t < type_rows; ++t) {
        const TypeRow& row = datatype::type_table[t];
        if (!row.name) continue;
        // Accepts either name_length letters of row.name or one letter more, ignoring case in
        // both.
        uint32_t full = row.name_length + 1;
        if ((n == full && same_letters(p, row.name, full)) ||
            (n == row.name_length && n > 0 && same_letters(p, row.name, n))) {
            value::set_datatype(&made, static_cast<uint8_t>(t));
            found = true;
        }
    }
    // An unknown name is a malconstruct error spanning through the closing ')'.
    if (!found) throw_malconstruct(s, start, close + 1);
    s.position = close + 1;
    if (s.value_line) made.header |= cell_flag_new_line;
    s.value_line = false;
    // The value is counted by value_done even when no cell is built.
    if (building(s)) *alloc_cell(s) = made;
    value_done(s, cell_type(&made));
}

// Words end at the first delimiter code point, and a run of them between
// tokens is skipped. A byte sequence that is not UTF-8 is a bad character.
// Answers false when the token held only delimiters.
bool trim_delimiters(State& s) {
    const uint8_t* start = s.token_start;
    const uint8_t* end = s.token_end;
    // An ASCII token has no delimiter to trim and no bad sequence.
    if (!(s.flags & scan_flag::high) && start != end) return true;
    const uint8_t* p = start;
    bool leading = true;
    while (p < end) {
        if (*p < 0x80) {
            leading = false;
            ++p;
            continue;
        }
        int32_t cp = 0;
        const uint8_t* next = unicode::decode_utf8_step(p, end, cp);
        // A negative code point marks a byte sequence that is not UTF-8. The error covers the
        // bytes from start up to next.
        if (cp < 0) throw_bad_char(s, start, next);
        if (is_delimiter(static_cast<uint32_t>(cp))) {
            // Delimiters before any content are dropped by moving start. The first delimiter after
            // content ends the token there.
            if (!leading) {
                end = p;
                break;
            }
            start = next;
        } else {
            leading = false;
        }
        p = next;
    }
    if (start == end) {
        // A token made only of delimiters is skipped, and scanning continues at its end.
        s.position = end;
        return false;
    }
    if (start != s.token_start || end != s.token_end) {
        // A word cut before a delimiter is no longer a path head.
        if (end != s.token_end && s.token_class == token::path) s.token_class = token::word;
        s.token_start = start;
        s.token_end = end;
        uint32_t flags = 0;
        // The flags are recomputed over the trimmed span only.
        for (const uint8_t* q = start; q < end; ++q) flags |= tables.classes[*q] & flag::mask;
        s.flags = flags;
    }
    return true;
}

} // namespace

// Closes every open series, innermost first. A map whose content fails the check is dropped with
// all of its cells.
void close_open_series(State& s) {
    while (!s.nesting.empty()) {
        Marker m = s.nesting.back();
        s.nesting.pop_back();
        if (!building(s)) continue;
        uint8_t type = marker_type(m);
        if (type == type_id::map && !is_map_content(m.output_index)) {
            output.resize(m.output_index);
            continue;
        }
        build_series(m.output_index, type, m.new_line);
    }
}

// Gives the type reported with prescan events: a fixed type for structural tokens, or the scanned
// type otherwise.
uint8_t structural_type(const State& s, uint8_t token_class) {
    switch (token_class) {
    case token::block_open:
    case token::block_close:
        return type_id::block;
    case token::paren_open:
    case token::paren_close:
        return type_id::paren;
    case token::brace_open:
    case token::brace_close:
        return type_id::string;
    case token::map_open:
        return type_id::map;
    case token::path:
        return type_id::path;
    default:
        return s.type;
    }
}

int32_t scan(State& s) {
    for (;;) {
        // Outside whole mode, scanning stops once one top-level value is complete.
        if (s.values_done > 0 && s.mode != Mode::whole) return s.value_type;
        uint8_t entry_state = s.start_state;
        next_token(s);
        // The state is reset after each token. Scanners that need another start state set it
        // again.
        s.start_state = state::between;
        uint8_t cls = s.token_class;
        if ((cls == token::word || cls == token::issue || cls == token::path) &&
            !trim_delimiters(s))
            continue;
        // A path head trimmed before a delimiter is loaded as a plain word.
        if (cls == token::path && s.token_class == token::word) {
            cls = token::word;
            s.type = type_id::word;
        }
        if (cls == token::error) scan_error(s, entry_state);
        // No prescan event fires for pieces inside braces or for end of input.
        if (cls != token::eof && entry_state != state::in_braces && wants(s, Event::prescan)) {
            // A false answer skips the token; a moved input goes on from there.
            s.moved = false;
            bool go = fire_event(s, Event::prescan, structural_type(s, cls), s.token_start,
                                 token_extent(s));
            if (s.moved) continue;
            if (!go) {
                s.position = token_extent(s);
                continue;
            }
        }
        // Comments and pieces inside braces do not take the pending line mark.
        if (entry_state == state::between && cls != token::comment && cls != token::eof) {
            // The token begins a value (or closes a series): it takes the
            // line feeds skipped before it.
            s.value_line = s.line_pending;
            s.line_pending = false;
        }
        switch (cls) {
        case token::eof:
            scan_eof(s);
            // Returns the type of the last top-level value, or 0 when none was completed.
            return s.values_done ? s.value_type : 0;
        case token::block_open:
            open_series(s, token::block_open, type_id::block, s.token_end, s.token_end + 1);
            break;
        case token::block_close:
            close_series(s, ']');
            break;
        case token::paren_open:
            scan_paren_open(s);
            break;
        case token::paren_close:
            close_series(s, ')');
            break;
        case token::brace_open:
            scan_brace_open(s);
            break;
        case token::brace_close:
            scan_brace_close(s);
            break;
        case token::map_open:
            scan_map_open(s);
            break;
        case token::path:
            scan_path(s);
            break;
        case token::construct:
            scan_construct(s);
            break;
        case token::comment:
            s.position = s.token_end;
            break;
        case token::comma:
            // A comma reached outside a point literal is an error.
            throw_error(s, s.token_start, s.token_end + 1, 0);
        case token::point: {
            load_token(s, cls, s.token_start, s.token_end, s.flags);
            // The close event marks the point's closing ')', one byte before the position the
            // loader left.
            fire_event(s, Event::close, type_id::point2d, s.position - 1, s.position);
            break;
        }
        default:
            s.preset_type = 0;
            load_token(s, cls, s.token_start, s.token_end, s.flags);
            break;
        }
    }
}

} // namespace zep::lexer
