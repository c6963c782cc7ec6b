#include "boot/library_load.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "boot/build_record.h"
#include "boot/library_handlers.h"
#include "boot/library_payload.h"
#include "boot/library_text.h"
#include "boot/routines/image_codecs.h"
#include "boot/routines/registry.h"
#include "boot/routines/zepbin_codec.h"
#include "boot/script.h"
#include "datatypes/context.h"
#include "datatypes/date.h"
#include "datatypes/error.h"
#include "datatypes/file.h"
#include "datatypes/money.h"
#include "datatypes/native.h"
#include "datatypes/registry.h"
#include "datatypes/routine.h"
#include "runtime/base/arena.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot {

namespace {

// Types whose registration is not built yet, named so that the typesets can
// list them. A type registered meanwhile keeps its own row.
struct PendingType {
    uint8_t type;
    const char* name;
};
constexpr PendingType pending_types[] = {
    {35, "vector!"},
    {46, "handle!"},
    {48, "port!"},
    {53, "image!"},
};

void name_pending_types() {
    for (const PendingType& p : pending_types) {
        if (!datatype::type_table[p.type].name) {
            datatype::register_type(p.type, 0, p.name, datatype::SlotList{});
        }
    }
}

void set_global_word(const char* name, const Cell* value) {
    Cell copy = *value;
    context::set_global(symbol::make(name), &copy);
}

// The make action with a bare spec: the first value every definition needs.
void make_make_action() {
    Cell* saved_top = stack::arguments.top;
    Cell* spec = routines::push_loaded("type spec");
    Cell* made = stack::push_slot();
    native::make_value(made, spec, 1, type_id::action);
    set_global_word("make", made);
    stack::arguments.top = saved_top;
}

// The block system/locale/months holds, for date! mold.
const Cell* locale_months() {
    return routines::field_cell("system/locale/months");
}

} // namespace

// ---- Library source --------------------------------------------------------------

std::string_view library_file_text(const library::SourceFile& file, std::string* storage) {
    char* folder = platform::get_env(library_dir_variable);
    if (!folder) return {file.text, file.length};
    std::string path = std::string(folder) + "/" + file.name;
    heap::free(folder);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[65536];
    ssize_t n = 0;
    while (fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0) {
        storage->append(chunk, static_cast<size_t>(n));
    }
    if (fd >= 0) ::close(fd);
    if (fd < 0 || n < 0) {
        Cell* name = stack::push_slot();
        file::load_at(reinterpret_cast<const unsigned char*>(path.data()), path.size(), name);
        error::fire(error::Category::access, "cannot-open", name);
    }
    return *storage;
}

void bootstrap_library() {
    name_pending_types();
    make_make_action();
    // The payload makes the global routines (their specs decoded rather
    // than scanned): start-up only registers their code.
    if (payload_in_use()) {
        routines::register_codes();
    } else {
        routines::make_global_routines();
    }
    make_handler_routines();
    store_command_line();
}

void make_field_routines() {
    routines::store_field_routines();
    routines::install_zepbin_codec();
    routines::install_image_codecs();
}

void load_library() {
    // The payload holds the routines of object fields made.
    if (!run_payload()) {
        run_library_files(false);
        run_library_files(true);
        make_field_routines();
    }
    routines::store_words_object();
    store_build_record();
    if (!error::use_system_objects()) error::fire(error::Category::internal, "not-here");
    date::set_months_source(&locale_months);
    money::set_currency_list(routines::field_cell("system/locale/currencies/list"));
}

} // namespace zep::boot
