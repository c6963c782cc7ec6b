/*
 * Builds routine! values from definition tables and binds them at start-up. for_each_definition
 * walks this file's table, then the type-test, text-codec and console groups, in that order, and
 * every start-up step goes through it, so each step sees the definitions in the same order.
 * Definitions with no field go to global words, through make_global_routines or register_codes;
 * those with a field are stored into the system object by store_field_routines once that object
 * exists. Each binding step saves the argument stack's top and restores it afterwards, so the
 * cells it pushes do not build up.
 */
#include "boot/routines/registry.h"

#include <cstring>
#include <string>
#include <vector>

#include "boot/routines/codes.h"
#include "boot/routines/console.h"
#include "boot/routines/image_codecs.h"
#include "boot/routines/text_codecs.h"
#include "boot/routines/type_tests.h"
#include "boot/routines/zepbin_codec.h"
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/object.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot::routines {

namespace {

// Start-up order.
constexpr Definition table[] = {
    {"quit-return",
     "{Stops evaluation and exits the program with a given status}"
     " status [integer!] {Process termination value to return}",
     quit_return, nullptr},
    {"set-quiet",
     "{Set an object's field to a value without triggering eventual object's events}"
     " word [any-type!] value [any-type!] return: [any-type!]",
     set_quiet, nullptr},
    {"set-slot-quiet",
     "{Set a value in series without triggering eventual owner's events}"
     " series [any-type!] value [any-type!]",
     set_slot_quiet, nullptr},
    {"shift-right", "{Shift bits to the right} data [integer!] bits [integer!]", shift_right,
     nullptr},
    {"shift-left", "{Shift bits to the left} data [integer!] bits [integer!]", shift_left, nullptr},
    {"shift-logical", "{Shift bits to the right (unsigned)} data [integer!] bits [integer!]",
     shift_logical, nullptr},
    {"last-lf?", "{Internal Use Only}", is_last_lf, nullptr},
    {"get-current-dir", "{Returns the platform's current directory for the process}",
     get_current_dir, nullptr},
    {"set-current-dir", "{Sets the platform's current process directory} path [file!]",
     set_current_dir, nullptr},
    {"create-dir", "{Create the given directory} path [file!]", nullptr, nullptr},
    {"exists?", "{Returns TRUE if the file exists} path [file!] return: [logic!]", nullptr,
     nullptr},
    {"os-info", "{Returns detailed operating system version information}", os_info, nullptr},
    {"as-color", "{Combine R, G and B values into a tuple} r [integer!] g [integer!] b [integer!]",
     as_color, nullptr},
    {"as-ipv4",
     "{Combine a, b, c and d values into a tuple}"
     " a [integer!] b [integer!] c [integer!] d [integer!]",
     as_ipv4, nullptr},
    {"as-rgba",
     "{Combine R, G, B and A color components into a tuple}"
     " r [integer!] g [integer!] b [integer!] a [integer!]",
     as_ipv4, nullptr},
    {"count-chars",
     "{Count UTF-8 encoded characters between two positions in a binary series}"
     " start [binary!] pos [binary!] return: [integer!]",
     count_chars, nullptr},
    {"stack-size?", "return: [integer!]", stack_size, nullptr},
    {"pick-stack", "idx [integer!]", pick_stack, nullptr},
    {"frame-index?", "return: [integer!]", frame_index, nullptr},
    {"collect-calls", "blk [block!]", collect_calls, nullptr},
    {"tracing?", "", is_tracing, nullptr},
    {"read-clipboard",
     "{Return the contents of the system clipboard} return: [any-type!]"
     " {false on failure, none if empty, otherwise: string!, block! of files!, or an image!}",
     read_clipboard, nullptr},
    {"write-clipboard",
     "{Write content to the system clipboard}"
     " data [any-type!] {string!, block! of files!, an image! or none!}"
     " return: [logic!] {indicates success}",
     write_clipboard, nullptr},
    {"find-script-header", "{Internal Use Only} text [string!] return: [string! none!]",
     find_script_header, nullptr},
    {"write-stdout", "{Write data to STDOUT} data [any-type!]", nullptr, nullptr},
    {"interpreted?", "{Return TRUE if called from the interpreter} return: [logic!]",
     is_interpreted, "system/state/interpreted?"},
    {"gc-active?", "{Whether the collector is on} return: [logic!]", gc_active,
     "system/state/GC/active?"},
    {"gc-series-cycles", "{Collections run so far} return: [integer!]", gc_series_cycles,
     "system/state/GC/series-cycles"},
    {"gc-nodes-cycles", "{Collections that compacted the nodes} return: [integer!]",
     gc_nodes_cycles, "system/state/GC/nodes-cycles"},
};

} // namespace

Cell* push_loaded(const char* text) {
    Cell* block = stack::push_slot();
    // The slot holds none before transcode fills it, so it carries a valid value while the lexer
    // runs; popping it is the caller's job.
    value::set_none(block);
    // The length comes from strlen, so the spec text ends at its first NUL.
    lexer::transcode(block, reinterpret_cast<const uint8_t*>(text),
                     static_cast<uint32_t>(std::strlen(text)), lexer::Options{});
    return block;
}

Cell* push_routine(const Definition& r) {
    int32_t code = routine::find_code(r.name);
    // A registration found under the name wins over r.code, so nothing is registered twice. A
    // definition with null code whose name has no registration fails with internal not-here.
    if (code == 0 && !r.code) error::fire(error::Category::internal, "not-here");
    if (code == 0) code = routine::register_cell_code(r.name, r.code);
    Cell* spec = push_loaded(r.spec);
    // The body stays none, because the code number carries the routine's behaviour.
    Cell* body = stack::push_slot();
    value::set_none(body);
    return routine::push(spec, body, code, -1, true);
}

namespace {

template <class Each> void for_each_definition(Each each) {
    for (const Definition& r : table) each(r);
    for (const Definition& r : type_tests()) each(r);
    for (const Definition& r : text_codec_routines()) each(r);
    for (const Definition& r : console_routines()) each(r);
}

} // namespace

void make_global_routines() {
    for_each_definition([](const Definition& r) {
        // Field routines are skipped here and left to store_field_routines, which needs the system
        // object made first.
        if (r.field) return;
        Cell* saved_top = stack::arguments.top;
        Cell* made = push_routine(r); // held on the stack while the word is made
        context::set_global(symbol::make(r.name), made);
        // Drops every cell push_routine pushed (spec, body and routine) once set_global has stored
        // the routine.
        stack::arguments.top = saved_top;
    });
}

void register_codes() {
    // Each routine's word takes its place in the global context as it would
    // have: the names interned in one pass and the words added in one go.
    std::vector<symbol::Spelling> names;
    // Spellings are collected in table order and field routines are skipped, so after intern_all
    // ids[i] is the symbol of names[i].
    for_each_definition([&names](const Definition& r) {
        if (!r.field)
            names.push_back({reinterpret_cast<const unsigned char*>(r.name),
                             static_cast<uint32_t>(std::strlen(r.name))});
    });
    std::vector<uint32_t> ids(names.size());
    symbol::intern_all(names.data(), static_cast<uint32_t>(names.size()), ids.data());
    context::add_globals(ids.data(), static_cast<uint32_t>(ids.size()));
    // This second walk registers code only for names with none yet, so a repeat call adds nothing.
    // A null-code definition is passed over here, whereas push_routine would fail on it.
    for_each_definition([](const Definition& r) {
        if (r.code && routine::find_code(r.name) == 0) routine::register_cell_code(r.name, r.code);
    });
    // The image and zepbin codec codes are registered after every table routine.
    register_image_codec_codes();
    register_zepbin_codec_codes();
}

// For example, "system/state/GC" looks up system in the global context, then state in system's
// context, then GC in state's. An empty path returns null because the loop never runs.
Cell* field_cell(std::string_view path) {
    Cell* value = nullptr;
    Ref context = context::global;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string name(path.substr(0, slash));
        // Only the value found at an earlier step must be an object, so the last step's value may
        // be of any type.
        if (value && cell_type(value) != type_id::object) return nullptr;
        // The object cell's data1 is taken as the context to search for the next name.
        if (value) context = value->data1;
        value = context::value_of_symbol(context, symbol::make(name.c_str()));
        if (!value) return nullptr;
        // npos means the name just read was the last one; a trailing slash also ends the walk
        // here.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return value;
}

void store_field_routines() {
    for_each_definition([](const Definition& r) {
        if (!r.field) return;
        Cell* saved_top = stack::arguments.top;
        Cell* made = push_routine(r); // held on the stack while the field is found
        Cell* target = field_cell(r.field);
        // Every field named by a definition must already exist, so a missing one is an internal
        // not-here error.
        if (!target) error::fire(error::Category::internal, "not-here");
        *target = *made;
        stack::arguments.top = saved_top;
    });
}

void store_words_object() {
    // system/words: the global context seen as an object, class -1, no
    // change handlers.
    Cell* saved_top = stack::arguments.top;
    // The object is created on the argument stack and stays there until top is restored below.
    Cell* words = object::push(context::global, -1);
    Cell* target = field_cell("system/words");
    // system/words must already exist as a field of system.
    if (!target) error::fire(error::Category::internal, "not-here");
    *target = *words;
    stack::arguments.top = saved_top;
}

// Returns one of two static cells rather than a pushed slot. The result uses no argument stack,
// lives for the whole program, and callers must not write to it.
const Cell* answer(bool flag) {
    static const Cell yes{type_id::logic, 1, 0, 0};
    static const Cell no{type_id::logic, 0, 0, 0};
    return flag ? &yes : &no;
}

} // namespace zep::boot::routines
