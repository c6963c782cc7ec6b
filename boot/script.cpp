#include "boot/script.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "datatypes/file.h"
#include "evaluator/interp.h"
#include "runtime/base/arena.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/base/record.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot::script {

namespace {

// True when the block's first value is a word and its second a block: the
// header that find_header located.
bool starts_with_header(const Cell* block) {
    SeriesBuffer* b = node_buffer(value::series_node(block));
    int32_t head = value::series_head(block);
    uint32_t total = (b->tail - b->head) / sizeof(Cell);
    if (head < 0 || static_cast<uint32_t>(head) + 2 > total) return false;
    const Cell* cells = arena::at<Cell>(b->head) + head;
    return cell_type(&cells[0]) == type_id::word && cell_type(&cells[1]) == type_id::block;
}

} // namespace

Cell* load_text(std::string_view text, Cell* out) {
    Header header = find_header(text);
    if (header.found && header.system) error::fire(error::Category::internal, "zep-system");
    if (header.found) text.remove_prefix(header.offset);
    if (text.size() > UINT32_MAX) error::fire(error::Category::script, "too-long");
    value::set_none(out);
    lexer::transcode(out, reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint32_t>(text.size()), lexer::Options{});
    if (header.found && starts_with_header(out)) out->data1 += 2;
    return out;
}

void run_text(std::string_view text) {
    // The loaded block lives in an argument-stack cell, which never moves.
    Cell* code = load_text(text, stack::push_slot());
    interp::eval_block(code, true);
}

void take_script_arguments(int script_index) {
    const runtime::Record& r = runtime::record;
    if (script_index < 1 || script_index >= r.arg_count) return;
    // The command-line text is made from the arguments, so the part to cut
    // is the text of the options and the name made the same way, with the
    // blank after it when arguments follow.
    char* taken = platform::build_command_line(script_index, r.args + 1);
    const auto* start = reinterpret_cast<const unsigned char*>(taken);
    uint32_t cut = unicode::count_utf8_chars(start, start + std::strlen(taken));
    heap::free(taken);
    if (script_index + 1 < r.arg_count) ++cut;
    // The script runs in its own folder: a name with a folder in it would
    // name another file there, so it is made absolute first.
    char call[320];
    int length = std::snprintf(call, sizeof call,
                               "system/options/script: file "
                               "remove/part system/options/args %d "
                               "remove/part system/script/args %u "
                               "unless %%./ = first split-path system/options/script ["
                               "system/options/script: clean-path system/options/script]",
                               script_index, cut);
    Cell* saved_top = stack::arguments.top;
    Cell* code = stack::push_slot();
    value::set_none(code);
    lexer::transcode(code, reinterpret_cast<const uint8_t*>(call), static_cast<uint32_t>(length),
                     lexer::Options{});
    Cell* name = stack::push_slot();
    const char* path = r.args[script_index];
    file::load_at(reinterpret_cast<const unsigned char*>(path), std::strlen(path), name);
    node_cells(value::series_node(code))[value::series_head(code) + 1] = *name;
    interp::eval_block(code, true);
    stack::arguments.top = saved_top;
}

void run_file(const char* path) {
    // do/args FILE system/script/args: do-file reads the file, finds its
    // header, expands its directives and runs it with the command line's
    // arguments as its own.
    static constexpr char call[] = "do/args file system/script/args";
    Cell* code = stack::push_slot();
    value::set_none(code);
    lexer::transcode(code, reinterpret_cast<const uint8_t*>(call), sizeof call - 1,
                     lexer::Options{});
    Cell* name = stack::push_slot();
    file::load_at(reinterpret_cast<const unsigned char*>(path),
                  std::char_traits<char>::length(path), name);
    node_cells(value::series_node(code))[value::series_head(code) + 1] = *name;
    interp::eval_block(code, true);
}

} // namespace zep::boot::script
