#include "datatypes/routine.h"

#include <cstring>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/function_internal.h"
#include "datatypes/registry.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"

namespace zep::routine {

using namespace function::detail;

namespace {

struct NamedCode {
    const char* name;
    uint32_t length;
    uint32_t hash;
    CodeEntry entry;
};

// Eight bytes at a time (multiply and fold), then the last eight (which may
// overlap bytes already mixed) or, in a shorter name, its bytes as one word:
// every start hashes each routine's name about twice.
uint32_t name_hash(const char* name, uint32_t length) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
    uint64_t rest = 0;
    if (length >= 8) {
        for (uint32_t i = 0; i + 8 < length; i += 8) {
            uint64_t word;
            std::memcpy(&word, name + i, 8);
            h = (h ^ word) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        }
        std::memcpy(&rest, name + length - 8, 8);
    } else if (length >= 4) {
        uint32_t first, last;
        std::memcpy(&first, name, 4);
        std::memcpy(&last, name + length - 4, 4);
        rest = uint64_t{last} << 32 | first;
    } else {
        for (uint32_t k = 0; k < length; ++k) rest = rest << 8 | static_cast<uint8_t>(name[k]);
    }
    h = (h ^ rest) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// The codes in registration order, and an open-addressed index of them by
// name (the first registered under a name wins): every routine's code is
// registered and looked up by name at every start. The codes keep their
// place (callers hold pointers to entries while a routine runs): room for
// them all is reserved once, and pages of it that are not written are never
// touched. The index is written whole, so it starts at the size start-up
// needs (about 150 codes) and doubles past half full.
class CodeRegistry {
  public:
    CodeRegistry() {
        codes_.reserve(initial_codes);
        slots_.assign(initial_slots, 0);
    }
    int32_t add(const char* name, CodeEntry entry) {
        auto length = static_cast<uint32_t>(std::strlen(name));
        uint32_t hash = name_hash(name, length);
        codes_.push_back({name, length, hash, entry});
        auto index = static_cast<int32_t>(codes_.size());
        if (codes_.size() * 2 > slots_.size()) {
            rehash();
        } else {
            int32_t& slot = probe(name, length, hash);
            if (slot == 0) slot = index;
        }
        return index;
    }
    int32_t find(const char* name) {
        auto length = static_cast<uint32_t>(std::strlen(name));
        return probe(name, length, name_hash(name, length));
    }
    const std::vector<NamedCode>& codes() const { return codes_; }

  private:
    static constexpr size_t initial_codes = 1024;
    static constexpr size_t initial_slots = 512;
    // The slot holding the name's index, else the empty slot it would take.
    int32_t& probe(const char* name, uint32_t length, uint32_t hash) {
        size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            int32_t& slot = slots_[i];
            if (slot == 0) return slot;
            const NamedCode& code = codes_[static_cast<size_t>(slot) - 1];
            if (code.hash == hash && code.length == length &&
                std::memcmp(code.name, name, length) == 0)
                return slot;
        }
    }
    void rehash() {
        slots_.assign(slots_.size() * 2, 0);
        for (size_t i = 0; i < codes_.size(); ++i) {
            const NamedCode& code = codes_[i];
            int32_t& slot = probe(code.name, code.length, code.hash);
            if (slot == 0) slot = static_cast<int32_t>(i + 1);
        }
    }

    std::vector<NamedCode> codes_;
    std::vector<int32_t> slots_; // index + 1 into codes_, 0 empty; a power of two
};

CodeRegistry& registry() {
    static CodeRegistry table;
    return table;
}

int32_t add_code(const char* name, CodeEntry entry) {
    return registry().add(name, entry);
}

} // namespace

int32_t register_cell_code(const char* name, CellCode code) {
    return add_code(name, {code, nullptr});
}

int32_t register_machine_code(const char* name, MachineCode code) {
    return add_code(name, {nullptr, code});
}

int32_t find_code(const char* name) {
    return registry().find(name);
}

const char* code_name(int32_t index) {
    auto& table = registry().codes();
    if (index < 1 || static_cast<size_t>(index) > table.size()) return nullptr;
    return table[static_cast<size_t>(index) - 1].name;
}

const CodeEntry* code_at(int32_t index) {
    auto& table = registry().codes();
    if (index < 1 || static_cast<size_t>(index) > table.size()) return nullptr;
    return &table[static_cast<size_t>(index) - 1].entry;
}

namespace {

Cell* push_routine(const Cell* spec, const Cell* body, int32_t code, int32_t second, bool cell_args,
                   bool words_unmade) {
    Cell spec_copy = copy_from_head(spec);
    gc::Root spec_root(&spec_copy);
    Cell body_copy;
    value::set_none(&body_copy);
    if (body && cell_type(body) == type_id::block) body_copy = *body;
    gc::Root body_root(&body_copy);
    Ref context = words_unmade
                      ? context::make_unmade(0)
                      : context::make_from_words(&spec_copy, true, false, context::kind::function);
    gc::RootRef context_root(context);
    Cell more;
    block::make_at(&more, function::more::cells);
    gc::Root more_root(&more);
    Cell cells[function::more::cells];
    cells[function::more::body] = body_copy;
    value::set_unset(&cells[function::more::call_spec]);
    value::set_integer(&cells[function::more::code], code);
    value::set_unset(&cells[function::more::wrapped]);
    value::set_integer(&cells[function::more::second], second);
    // The block has room for them all: written in place, nothing grows.
    for (const Cell& c : cells)
        *series::alloc_tail_cell(node_buffer(value::series_node(&more))) = c;
    Cell* made = stack::push_slot();
    value::set_cell(made, type_id::routine, context, value::series_node(&spec_copy),
                    value::series_node(&more));
    if (cell_args) made->header |= cell_arguments;
    set_arity(made);
    *context::owner(context) = *made;
    return made;
}

} // namespace

Cell* push(const Cell* spec, const Cell* body, int32_t code, int32_t second, bool cell_args) {
    return push_routine(spec, body, code, second, cell_args, false);
}

Cell* push_words_unmade(const Cell* spec, int32_t code, int32_t second, bool cell_args) {
    return push_routine(spec, nullptr, code, second, cell_args, true);
}

Cell* push_unread(int32_t arity, int32_t code, int32_t second, bool cell_args, int32_t place) {
    Cell spec;
    value::set_none(&spec);
    block::make_at(&spec, 1);
    gc::Root spec_root(&spec);
    Cell* made = push_routine(&spec, nullptr, code, second, cell_args, true);
    made->header = (made->header & ~arity_mask) | (static_cast<uint32_t>(arity) << arity_shift);
    value::set_integer(function::more_cell(made, function::more::body), place);
    *context::owner(made->data1) = *made; // with its arity
    return made;
}

int32_t arity_of_spec(Ref spec) {
    int32_t n = 0;
    for (int32_t i = 0; i < tail_of(spec); ++i)
        if (cell_type(cell_at(spec, i)) == type_id::word) ++n;
    return n > 31 ? 31 : n;
}

void set_arity(Cell* value) {
    auto n = static_cast<uint32_t>(arity_of_spec(function::spec_of(value)));
    value->header = (value->header & ~arity_mask) | (n << arity_shift);
}

Cell* reflect(Cell* value, const Cell* field) {
    return function::reflect(value, field);
}

int32_t form(const Cell*, Cell* out_string, int32_t part_limit) {
    return write(out_string, "?routine?", part_limit);
}

int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent) {
    Cell routine = *value;
    gc::Root root(&routine);
    part_limit = write(out_string, "routine ", part_limit);
    Cell spec;
    value::set_series(&spec, type_id::block, function::spec_of(&routine));
    part_limit = mold_block(&spec, out_string, part_limit, flat);
    Cell body = *function::body_cell(&routine);
    gc::Root body_root(&body);
    if (cell_type(&body) == type_id::block) return mold_block(&body, out_string, part_limit, flat);
    part_limit = write(out_string, " ", part_limit);
    auto mold_slot = actions::slot_as<MoldFn>(cell_type(&body), action_slot::mold);
    if (!mold_slot) return part_limit;
    return mold_slot(&body, out_string, only, all, flat, part_limit, indent);
}

void init() {
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::make>(datatype::unsupported);
    slots.set<action_slot::reflect>(&reflect);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    datatype::register_type(type_id::routine, type_id::function, "routine!", slots);
}

} // namespace zep::routine
