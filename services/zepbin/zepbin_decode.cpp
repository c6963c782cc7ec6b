// The decoder. It trusts nothing it reads: every count is checked against
// the bytes left before anything is made for it, nesting is bounded, and
// type, native, action, character, currency, error-code and date fields are
// range-checked. A container is placed in its parent before its contents are
// read, so reference paths reach it while it fills (cycles); what a path
// cannot reach while it is being built (a function, an op, a native's spec)
// is read into a scratch block first.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/date.h"
#include "datatypes/error.h"
#include "datatypes/error_value.h"
#include "datatypes/function.h"
#include "datatypes/hash.h"
#include "datatypes/image.h"
#include "datatypes/map.h"
#include "datatypes/money.h"
#include "datatypes/native.h"
#include "datatypes/object.h"
#include "datatypes/op.h"
#include "datatypes/registry.h"
#include "datatypes/routine.h"
#include "datatypes/string_buffer.h"
#include "datatypes/tuple.h"
#include "datatypes/vector.h"
#include "runtime/base/heap.h"
#include "runtime/base/limits.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/bytes/lz.h"
#include "services/zepbin/zepbin.h"
#include "services/zepbin/zepbin_common.h"
#include "services/zepbin/zepbin_io.h"

namespace zep::zepbin {

namespace {

// Where failing positions are counted from (one decode at a time).
const uint8_t* data_start = nullptr;

// Marks the place cell of an unread native or action that an op! wraps: its
// spec, when read, must be an op's.
constexpr uint32_t op_wrapped = 1;

[[noreturn]] void fail_at(const uint8_t* at) {
    Cell* position = stack::push_slot();
    value::set_integer(position, static_cast<int32_t>(at - data_start + 1));
    error::fire(error::Category::script, "zb-invalid-record", position);
}

[[noreturn]] void refuse_type(uint8_t type) {
    Cell* named = stack::push_slot();
    value::set_datatype(named, type);
    error::fire(error::Category::access, "no-codec", named);
}

// The payload's symbol table: where the names lie, and the ids and global
// word indexes found so far (by table index). A body read later, from the
// payload that stays in memory, uses the same table.
//
// The two arrays lie in `own` for a decode of its own; the table kept for
// later reads has them in a byte series held by the root block (kept_root),
// which lies in the memory start-up has touched already, where a heap
// vector would take fresh pages at every start. A series may move between
// decodes: refresh() finds it again (a decode runs with the collector off).
struct Symbols {
    const uint8_t* offsets = nullptr;
    const uint8_t* names = nullptr;
    uint32_t count = 0;
    uint32_t size = 0;
    uint32_t* ids = nullptr;    // 0 until interned
    int32_t* globals = nullptr; // -1 until found
    std::vector<uint32_t> own;
    uint32_t kept_root = 0; // index in the root block; 0: the arrays are in own

    // Room for count entries of each array: ids 0, globals -1.
    void make_arrays(uint32_t n, bool kept) {
        count = n;
        if (!kept) {
            own.assign(size_t{n} * 2, 0);
            std::fill(own.begin() + n, own.end(), 0xFFFFFFFFu);
            ids = own.data();
            globals = reinterpret_cast<int32_t*>(own.data() + n);
            return;
        }
        if (uint64_t{n} * 8 > memory::max_data_size)
            error::fire_named(error::Category::internal, "no-memory");
        Cell held;
        value::set_series(&held, type_id::binary, series::alloc_bytes(n ? n * 8 : 8));
        kept_root = roots::length();
        roots::append(&held);
        refresh();
        std::memset(ids, 0, size_t{n} * 4);
        std::memset(globals, 0xFF, size_t{n} * 4);
    }

    void refresh() {
        if (!kept_root) return;
        const Cell* held = &node_cells(roots::block)[kept_root];
        ids = reinterpret_cast<uint32_t*>(buffer_head(node_buffer(value::series_node(held))));
        globals = reinterpret_cast<int32_t*>(ids + count);
    }
};

// What reading a deferred body later needs: the payload (in memory for the
// whole run), its symbol table, and the contexts the boot decode met, in
// order, as words bound to them in a block held by the root block.
struct DeferredState {
    const uint8_t* data = nullptr;
    size_t length = 0;
    Symbols symbols;
    uint32_t contexts_root = 0; // index in the root block; 0: not ready
    uint32_t context_count = 0;
    // Index in the root block of two blocks that every read shares, made
    // at the first: an empty target (reference paths reach nothing) and the
    // scratch block (a read within a read uses the cells past the outer
    // one's). 0: not made yet.
    uint32_t blocks_root = 0;
    int reads = 0; // reads under way
};
DeferredState deferred;

// A place for a decoded value: appended to a block, or a fixed slot of a
// series of cells (an object's or error's field).
struct Place {
    Ref node;
    int32_t index; // -1: append
};

Cell* cell_of(Ref node, uint32_t index) {
    return buffer_cells(node) + index;
}

class Decoder {
  public:
    // The scratch block is made for the decode, or given (a block whose
    // cells past its tail the decoder may use).
    Decoder(Reader reader, Ref target, bool boot, bool payload, uint32_t root_base, Ref scratch = 0)
        : r_(reader), target_(target), boot_(boot), payload_(payload), assigns_(boot || payload),
          global_words_(boot || payload), root_base_(root_base) {
        value::set_none(&scratch_);
        if (scratch)
            value::set_series(&scratch_, type_id::block, scratch);
        else
            block::make_at(&scratch_, 8);
    }

    void symbols(const uint8_t* offsets, const uint8_t* names, uint32_t count, uint32_t size) {
        Symbols& table = *symbols_;
        table.offsets = offsets;
        table.names = names;
        table.count = count;
        table.size = size;
        table.make_arrays(count, symbols_ == &deferred.symbols);
    }

    // Function bodies in their deferred form are left where they lie (the
    // data must stay in memory for the whole run); else they are read at
    // once. The symbol table is the one kept for later reads from the
    // start, as an unread function's words may be made while this decode
    // runs. Called before symbols().
    void defer_bodies() {
        defer_ = true;
        symbols_ = &deferred.symbols;
        symbols_->refresh();
    }

    // Every record of the stream, appended to the target.
    void records() {
        while (r_.pos < r_.end) record(Place{target_, -1});
    }

    // After a decode that deferred bodies: keeps what reading them needs.
    void keep_for_deferred(const uint8_t* data, size_t length) {
        Cell held;
        block::make_at(&held, static_cast<int32_t>(contexts_.empty() ? 1 : contexts_.size()));
        for (Ref context : contexts_) {
            Cell word;
            value::set_word(&word, type_id::word, context, 1, -1);
            block::append_value(&held, &word);
        }
        deferred.contexts_root = roots::length();
        roots::append(&held);
        deferred.context_count = static_cast<uint32_t>(contexts_.size());
        deferred.data = data;
        deferred.length = length;
    }

    // Makes the words of a function context left unmade: its context
    // record lies at the reader.
    void read_unmade_words(Ref context) {
        symbols_ = &deferred.symbols;
        symbols_->refresh();
        const uint8_t* at = r_.pos;
        ContextWords words;
        context_words(words);
        auto count = static_cast<uint32_t>(words.symbols.size());
        if (context::make_words(context, words.symbols.data(), count) != count) r_.fail(at);
    }

    // Reads a deferred body: the record at the reader, into the function's
    // body cell, with the contexts of the boot decode known by ordinal.
    void read_deferred_body(const Cell* fn) {
        symbols_ = &deferred.symbols;
        symbols_->refresh();
        known_base_ = deferred.context_count;
        if (function::is_spec_unread(fn)) {
            fill_unread(fn);
            return;
        }
        Cell body = scratch_record();
        if (r_.pos != r_.end) r_.fail();
        if (cell_type(&body) != type_id::block && cell_type(&body) != type_id::none) r_.fail();
        if (cell_type(&body) == type_id::block && value::series_head(&body) != 0) r_.fail();
        *function::more_cell(fn, function::more::body) = body;
    }

  private:
    // ---- Places ----------------------------------------------------------------

    // Writes the value into its place; answers the (node, index) it landed at.
    Place put(Place place, const Cell* value) {
        if (place.index >= 0) {
            *cell_of(place.node, static_cast<uint32_t>(place.index)) = *value;
            return place;
        }
        SeriesBuffer* b = node_buffer(place.node);
        uint32_t index = (b->tail - b->head) / sizeof(Cell);
        if (uint64_t{b->tail} + sizeof(Cell) <= arena::ref(buffer_end(b))) {
            // Room (blocks are made with their count): the common case.
            *arena::at<Cell>(b->tail) = *value;
            b->tail += sizeof(Cell);
        } else {
            Cell block;
            value::set_series(&block, type_id::block, place.node);
            block::append_value(&block, value);
        }
        return Place{place.node, static_cast<int32_t>(index)};
    }

    // Decodes one record into the scratch block and answers a copy of it.
    Cell scratch_record() {
        Ref node = value::series_node(&scratch_);
        uint32_t mark = buffer_cell_count(node);
        Place at = record(Place{node, -1});
        Cell made = *cell_of(at.node, static_cast<uint32_t>(at.index));
        node_buffer(node)->tail = node_buffer(node)->head + mark * sizeof(Cell);
        return made;
    }

    // ---- Fields ------------------------------------------------------------------

    uint32_t symbol() {
        const uint8_t* at = r_.pos;
        uint32_t index = r_.varint();
        Symbols& table = *symbols_;
        if (index >= table.count) r_.fail(at);
        last_index_ = index;
        if (table.ids[index]) return table.ids[index];
        symbol::Spelling name = spelling(index, at);
        uint32_t id = symbol::make_from_text(name.bytes, name.length);
        table.ids[index] = id;
        last_index_ = index;
        return id;
    }

    // The checked name of the table's symbol at index; fails at `at`.
    symbol::Spelling spelling(uint32_t index, const uint8_t* at) {
        const Symbols& table = *symbols_;
        const uint8_t* p = table.offsets + static_cast<size_t>(index) * 4;
        uint32_t offset = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        if (offset >= table.size) r_.fail(at);
        const uint8_t* name = table.names + offset;
        // The length and the ASCII prefix (nearly every name is ASCII) in one
        // pass, eight bytes at a time while they lie in the names area (its
        // last byte is 0): the first byte that is 0 or 0x80 and up stops it.
        const uint8_t* end = table.names + table.size;
        const uint8_t* q = name;
        uint64_t stop = 0;
        for (; q + 8 <= end; q += 8) {
            uint64_t word;
            std::memcpy(&word, q, 8);
            stop = (((word - 0x0101010101010101u) & ~word) | word) & 0x8080808080808080u;
            if (stop) break;
        }
        if (stop) {
            q += __builtin_ctzll(stop) / 8;
        } else {
            while (*q != 0 && *q < 0x80) ++q;
        }
        size_t ascii = static_cast<size_t>(q - name);
        size_t length = *q == 0 ? ascii : std::strlen(reinterpret_cast<const char*>(name));
        if (length == 0) r_.fail(at);
        for (size_t i = ascii; i < length;) {
            auto c = unicode::decode_utf8_checked(name + i, static_cast<uint32_t>(length - i));
            if (c.status != unicode::Utf8Char::ok) r_.fail(at);
            i += c.length;
        }
        return {name, static_cast<uint32_t>(length)};
    }

  public:
    // Interns the whole symbol table before any record (the library
    // payload, whose symbols start-up meets nearly all): in bulk each costs
    // one probe and no growth. A bad name fails at its offset entry.
    // The names go in parts through a small array on the stack: a list of
    // them all would take fresh heap pages at every start.
    void intern_symbols(const uint32_t* hashes) {
        Symbols& table = *symbols_;
        symbol::reserve(table.count);
        constexpr uint32_t part = 256;
        symbol::Spelling names[part];
        for (uint32_t first = 0; first < table.count; first += part) {
            uint32_t n = std::min(part, table.count - first);
            for (uint32_t i = 0; i < n; ++i)
                names[i] = spelling(first + i, table.offsets + size_t{first + i} * 4);
            symbol::intern_all(names, n, table.ids + first, hashes ? hashes + first : nullptr);
        }
    }

  private:
    // The word's index in the global context, found once per symbol of the
    // table (the symbol just read by symbol()).
    int32_t global_index(uint32_t s) {
        Symbols& table = *symbols_;
        if (last_index_ < table.count && table.globals[last_index_] >= 0)
            return table.globals[last_index_];
        int32_t index = context::global_index(s);
        if (last_index_ < table.count) table.globals[last_index_] = index;
        return index;
    }

    // The context met at the ordinal: while reading a deferred body, the
    // boot decode's first, then this decode's own.
    Ref known_context(uint32_t ordinal, const uint8_t* at) {
        if (ordinal < known_base_) {
            const Cell* held = &node_cells(roots::block)[deferred.contexts_root];
            return value::word_context(&node_cells(value::series_node(held))[ordinal]);
        }
        ordinal -= known_base_;
        if (ordinal >= contexts_.size()) r_.fail(at);
        return contexts_[ordinal];
    }

    uint32_t head(bool ext) {
        if (!ext) return 0;
        const uint8_t* at = r_.pos;
        uint32_t h = r_.varint();
        if (h > 0x7FFFFFFF) r_.fail(at);
        return h;
    }

    // ---- Reference paths ---------------------------------------------------------

    // Follows a reference path from the target block; answers a copy of the
    // cell it lands on.
    Cell follow_path() {
        ++paths_followed_;
        const uint8_t* at = r_.pos;
        uint32_t n = r_.varint();
        if (n == 0 || n > max_path || static_cast<size_t>(n) * r_.field_size() > r_.left())
            r_.fail(at);
        steps_.resize(n);
        for (uint32_t i = 0; i < n; ++i) steps_[i] = r_.varint();
        Cell current;
        value::set_series(&current, type_id::block, target_);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t step = steps_[i];
            uint8_t type = cell_type(&current);
            if (is_word_record(type)) {
                Ref context = value::word_context(&current);
                if (context == 0) r_.fail(at);
                Cell* values = context::values(context);
                if (!values) {
                    current = *context::owner(context);
                    if (cell_type(&current) != type_id::function) r_.fail(at);
                    type = type_id::function;
                } else {
                    if (step >= context::word_count(context)) r_.fail(at);
                    current = values[step];
                    continue;
                }
            }
            if (is_block_record(type) || type == type_id::map) {
                Ref node = value::series_node(&current);
                if (step >= buffer_cell_count(node)) r_.fail(at);
                current = *cell_of(node, step);
            } else if (type == type_id::object || type == type_id::error) {
                uint32_t skip =
                    type == type_id::error ? static_cast<uint32_t>(error::field::arg1) : 0u;
                Ref context = current.data1;
                if (static_cast<uint64_t>(step) + skip >= context::word_count(context)) r_.fail(at);
                current = context::values(context)[step + skip];
            } else if (type == type_id::native || type == type_id::action) {
                Ref node = function::spec_of(&current);
                if (step >= buffer_cell_count(node)) r_.fail(at);
                current = *cell_of(node, step);
            } else if (type == type_id::function || type == type_id::op) {
                if (type == type_id::op) {
                    uint8_t wrapped = op::wrapped_type(&current);
                    if (wrapped != type_id::function) r_.fail(at);
                }
                if (step == 1) {
                    current = *function::body_cell(&current);
                } else if (step == 0) {
                    Ref spec = function::spec_of(&current);
                    if (i + 1 < n) {
                        uint32_t k = steps_[++i];
                        if (k >= buffer_cell_count(spec)) r_.fail(at);
                        current = *cell_of(spec, k);
                    } else {
                        value::set_series(&current, type_id::block, spec);
                    }
                } else {
                    r_.fail(at);
                }
            } else {
                r_.fail(at);
            }
        }
        return current;
    }

    // A shared record: the referenced cell, which must be of the family.
    Cell shared(const uint8_t* at, bool (*fits)(uint8_t)) {
        Cell found = follow_path();
        if (!fits(cell_type(&found))) r_.fail(at);
        return found;
    }

    // ---- Hashes and maps being filled -------------------------------------------

    // A hash or map is a block until all its values are read, so that
    // references from inside it can reach it. Such a reference is placed as
    // that block and given the finished cell (type and table, its own head
    // and new-line flag) when the container is made. A reference of another
    // type to it would share its buffer without its table: refused.
    struct Open {
        Ref node;
        uint8_t type;
    };
    struct Pending {
        Place place;
        Ref node;
    };

    // The type of the unfinished hash or map that a block cell stands for,
    // or 0.
    uint8_t open_type(const Cell* c) const {
        if (cell_type(c) != type_id::block) return 0;
        Ref node = value::series_node(c);
        for (const Open& open : open_)
            if (open.node == node) return open.type;
        return 0;
    }

    // Places a cell found by a reference path: `want` is the record's type
    // (a hash or a map must be one, or one being filled), 0 for a copy of
    // any value.
    Place put_found(Place place, const Cell* c, uint8_t want, const uint8_t* at) {
        uint8_t open = open_type(c);
        if (open == 0) {
            if ((want == type_id::hash || want == type_id::map) && cell_type(c) != want)
                r_.fail(at);
            return put(place, c);
        }
        // The scratch block's cells are copied out: they could not be patched.
        if ((want != 0 && want != open) || place.node == value::series_node(&scratch_)) r_.fail(at);
        Place landed = put(place, c);
        pending_.push_back(Pending{landed, value::series_node(c)});
        return landed;
    }

    void finish_open(const Cell& made) {
        Ref node = value::series_node(&made);
        size_t kept = 0;
        for (const Pending& pending : pending_) {
            if (pending.node == 0) continue; // patched in place already
            if (pending.node != node) {
                pending_[kept++] = pending;
                continue;
            }
            Cell* cell = cell_of(pending.place.node, static_cast<uint32_t>(pending.place.index));
            uint32_t new_line = cell->header & cell_flag_new_line;
            uint32_t head = cell->data1;
            *cell = made;
            cell->header = (made.header & ~cell_flag_new_line) | new_line;
            cell->data1 = head;
        }
        pending_.resize(kept);
        open_.pop_back();
    }

    // ---- Records -----------------------------------------------------------------

    Place record(Place place) {
        // The common records of code first: a globally bound word in boot
        // mode (also on a new line) and a small integer, with no prefix.
        if (r_.compact() && r_.pos < r_.end) {
            uint8_t lead = *r_.pos;
            uint32_t flags = 0;
            if (lead == lead::new_line && r_.pos + 1 < r_.end) {
                lead = r_.pos[1];
                if (global_words_ && lead >= type_id::word && lead <= type_id::refinement) {
                    ++r_.pos;
                    flags = cell_flag_new_line;
                } else {
                    lead = lead::new_line;
                }
            }
            if (global_words_ && lead >= type_id::word && lead <= type_id::refinement) {
                ++r_.pos;
                Cell c;
                uint32_t s = symbol();
                value::set_word(&c, lead, context::global, s, global_index(s));
                c.header |= flags;
                return put(place, &c);
            }
            if (lead >= lead::small_integer && lead < lead::new_line) {
                ++r_.pos;
                Cell c;
                value::set_integer(&c, lead & 0x3F);
                return put(place, &c);
            }
            // A bound or unbound word of the payload (its binding follows);
            // an object it names is read through record, with its checks.
            if (payload_ && lead >= (type_id::word | lead::ext) &&
                lead <= (type_id::refinement | lead::ext)) {
                ++r_.pos;
                return word(place, static_cast<uint8_t>(lead & 0x3F), true);
            }
        }
        return prefixed_record(place);
    }

    // Any record, its prefixes first. Apart from the common records above,
    // whose calls then save fewer registers.
    __attribute__((noinline)) Place prefixed_record(Place place) {
        if (++depth_ > static_cast<int>(max_nesting) || platform::stack_guard_exceeded()) r_.fail();
        bool new_line = false, is_shared = false, assign = false;
        const uint8_t* at = r_.pos;
        uint8_t lead = r_.byte();
        for (;;) {
            if (lead == lead::new_line) {
                new_line = true;
            } else if (lead == lead::shared) {
                is_shared = true;
            } else if (lead == lead::assign) {
                if (!assigns_) r_.fail(at);
                assign = true;
            } else {
                break;
            }
            at = r_.pos;
            lead = r_.byte();
        }
        if (lead >= 0x80 && (is_shared || assign) && lead != lead::copy) r_.fail(at);
        Place landed;
        if (lead >= lead::small_integer && lead < lead::new_line) {
            Cell c;
            value::set_integer(&c, lead & 0x3F);
            landed = put(place, &c);
        } else if (lead == lead::logic_true || lead == lead::logic_false) {
            Cell c;
            value::set_logic(&c, lead == lead::logic_true);
            landed = put(place, &c);
        } else if (lead == lead::copy) {
            if (is_shared || assign) r_.fail(at);
            Cell c = follow_path();
            landed = put_found(place, &c, 0, at);
        } else if (lead >= 0x80) {
            r_.fail(at);
        } else {
            bool ext = (lead & lead::ext) != 0;
            uint32_t type = lead & 0x3F;
            if (type == lead::escape) type = r_.varint();
            if (type == 0 || type > 255) r_.fail(at);
            if (assign && !(is_word_record(static_cast<uint8_t>(type)) || type == type_id::issue))
                r_.fail(at);
            landed = typed(place, static_cast<uint8_t>(type), ext, is_shared, at);
            if (assign) assign_next(landed, at);
        }
        if (new_line)
            cell_of(landed.node, static_cast<uint32_t>(landed.index))->header |= cell_flag_new_line;
        --depth_;
        return landed;
    }

    // 0xC4: the next record is the word's value; it is set and cut back
    // (in the library payload it stays, for reference paths to reach it).
    void assign_next(Place word_place, const uint8_t* at) {
        Cell word = *cell_of(word_place.node, static_cast<uint32_t>(word_place.index));
        if (cell_type(&word) == type_id::issue) r_.fail(at);
        // Only a word that names a value slot of a context held in a series
        // (not unbound, not `self`, not a function's words) can be set.
        Ref context = value::word_context(&word);
        int32_t index = value::word_index(&word);
        if (context == 0 || index < 0 ||
            static_cast<uint32_t>(index) >= context::word_count(context) ||
            context::kind_of(context) == context::kind::function)
            r_.fail(at);
        if (r_.pos >= r_.end) r_.fail();
        Place value_place = record(Place{word_place.node, -1});
        Cell value = *cell_of(value_place.node, static_cast<uint32_t>(value_place.index));
        context::set_value(&word, &value, context, false);
        if (payload_) return;
        SeriesBuffer* b = node_buffer(value_place.node);
        b->tail = b->head + static_cast<uint32_t>(value_place.index) * sizeof(Cell);
    }

    // One dispatch on the type; a shared record (rare) is checked first.
    Place typed(Place place, uint8_t type, bool ext, bool is_shared, const uint8_t* at) {
        if (is_shared) check_shared(type, at);
        switch (type) {
        case type_id::block:
        case type_id::paren:
        case type_id::hash:
        case type_id::path:
        case type_id::lit_path:
        case type_id::set_path:
        case type_id::get_path:
            return block(place, type, ext, is_shared, at);
        case type_id::string:
        case type_id::file:
        case type_id::url:
        case type_id::tag:
        case type_id::email:
        case type_id::ref:
            return text(place, type, ext, is_shared, at);
        case type_id::word:
        case type_id::set_word:
        case type_id::lit_word:
        case type_id::get_word:
        case type_id::refinement:
            return word(place, type, ext);
        case type_id::binary:
        case type_id::bitset:
            return bytes(place, type, ext, is_shared, at);
        case type_id::vector:
            return vector_record(place, ext, is_shared, at);
        case type_id::image:
            return image_record(place, ext, is_shared, at);
        case type_id::map:
            return map(place, is_shared, at);
        case type_id::object:
            return object(place, ext, is_shared, at);
        case type_id::error:
            return error(place, is_shared, at);
        case type_id::routine:
            if (!payload_) refuse_type(type);
            return other(place, type, ext, is_shared, at);
        case type_id::triple:
        case type_id::handle:
        case type_id::port:
        case type_id::event:
            refuse_type(type);
        default:
            return other(place, type, ext, is_shared, at);
        }
    }

    // A type without a record form is refused as such; else only the types
    // whose records may share a series take the shared prefix.
    __attribute__((noinline)) void check_shared(uint8_t type, const uint8_t* at) {
        bool payload_routine = payload_ && type == type_id::routine;
        if (has_no_codec(type) && !payload_routine) refuse_type(type);
        bool allowed = is_block_record(type) || is_text_record(type) || type == type_id::binary ||
                       type == type_id::bitset || type == type_id::map ||
                       type == type_id::function || type == type_id::vector ||
                       type == type_id::object || type == type_id::error ||
                       type == type_id::native || type == type_id::action || payload_routine;
        if (!allowed) r_.fail(at);
    }

    // The records without contents of their own to place first: scalars,
    // natives, ops and functions. Kept out of the nesting path (record,
    // prefixed_record, typed, block), whose frames stay small so that the
    // deepest nesting allowed fits any thread's stack.
    __attribute__((noinline)) Place other(Place place, uint8_t type, bool ext, bool is_shared,
                                          const uint8_t* at) {
        Cell c;
        switch (type) {
        case type_id::datatype: {
            const uint8_t* field = r_.pos;
            uint32_t named = r_.varint();
            if (named == 0 || named >= static_cast<uint32_t>(type_rows) ||
                !datatype::type_table[named].name)
                r_.fail(field);
            value::set_datatype(&c, static_cast<uint8_t>(named));
            break;
        }
        case type_id::unset:
            value::set_unset(&c);
            break;
        case type_id::none:
            value::set_none(&c);
            break;
        case type_id::logic: {
            const uint8_t* field = r_.pos;
            uint32_t v = r_.varint();
            if (v > 1) r_.fail(field);
            value::set_logic(&c, v == 1);
            break;
        }
        case type_id::char_: {
            const uint8_t* field = r_.pos;
            uint32_t cp = r_.varint();
            if (cp > 0x10FFFF) r_.fail(field);
            value::set_char(&c, cp);
            break;
        }
        case type_id::integer:
            value::set_integer(&c, r_.zigzag());
            break;
        case type_id::float_:
        case type_id::percent:
        case type_id::time: {
            double d =
                ext ? (type == type_id::percent ? r_.zigzag() / 100.0 : r_.zigzag()) : r_.f64();
            value::set_double(&c, type, d);
            break;
        }
        case type_id::pair: {
            int32_t x = r_.zigzag();
            int32_t y = r_.zigzag();
            value::set_cell(&c, type_id::pair, 0, static_cast<uint32_t>(x),
                            static_cast<uint32_t>(y));
            break;
        }
        case type_id::tuple: {
            uint32_t n = 3;
            if (ext) {
                const uint8_t* field = r_.pos;
                n = r_.byte();
                if (n < 1 || n > 12) r_.fail(field);
            }
            uint8_t bytes[12] = {};
            for (uint32_t i = 0; i < n; ++i) bytes[i] = r_.byte();
            uint32_t words[3];
            std::memcpy(words, bytes, 12);
            tuple::make_in(&c, n, words[0], words[1], words[2]);
            break;
        }
        case type_id::typeset: {
            const uint8_t* field = r_.pos;
            uint32_t n = r_.byte();
            if (n > 12) r_.fail(field);
            uint8_t bytes[12] = {};
            for (uint32_t i = 0; i < n; ++i) bytes[i] = r_.byte();
            value::set_cell(&c, type_id::typeset);
            std::memcpy(&c.data1, bytes, 12);
            break;
        }
        case type_id::date:
            date_record(&c, ext, at);
            break;
        case type_id::money: {
            const uint8_t* field = r_.pos;
            uint8_t bytes[12];
            for (int i = 0; i < 12; ++i) bytes[i] = r_.byte();
            if (bytes[0] != 0 && !money::currency_code(bytes[0])) r_.fail(field);
            for (int i = 1; i < 12; ++i)
                if ((bytes[i] >> 4) > 9 || (bytes[i] & 15) > 9) r_.fail(field);
            value::set_cell(&c, type_id::money);
            std::memcpy(&c.data1, bytes, 12);
            if (ext) c.header |= 1u << 14;
            break;
        }
        case type_id::point2d: {
            uint32_t x = r_.u32();
            uint32_t y = r_.u32();
            value::set_cell(&c, type, x, y);
            break;
        }
        case type_id::point3d: {
            uint32_t x = r_.u32();
            uint32_t y = r_.u32();
            uint32_t z = r_.u32();
            value::set_cell(&c, type, x, y, z);
            break;
        }
        case type_id::issue:
            value::set_word(&c, type_id::issue, context::global, symbol(), -1);
            break;
        case type_id::native:
        case type_id::action:
            if (is_shared) {
                c = follow_path();
                if (cell_type(&c) != type) r_.fail(at);
                break;
            }
            native(&c, type);
            break;
        case type_id::op: {
            Cell wrapped = scratch_record();
            uint8_t wrapped_type = cell_type(&wrapped);
            if ((wrapped_type == type_id::native || wrapped_type == type_id::action) &&
                function::is_spec_unread(&wrapped)) {
                // Its spec stays unread: reading it checks it as an op's.
                if (wrapped.header & native::flag::unlike_entry) r_.fail(at);
                function::more_cell(&wrapped, function::more::body)->data3 = op_wrapped;
                op::wrap(&c, &wrapped);
                break;
            }
            read_now(&wrapped);
            op::make(&c, &wrapped, type_id::op);
            break;
        }
        case type_id::function:
            if (is_shared) {
                c = shared(at, [](uint8_t t) { return t == type_id::function; });
                break;
            }
            function(&c);
            break;
        case type_id::routine:
            if (is_shared) {
                c = shared(at, [](uint8_t t) { return t == type_id::routine; });
                break;
            }
            routine_(&c, ext);
            break;
        default:
            r_.fail(at); // symbol!, context! alone, series! and unknown ids
        }
        return put(place, &c);
    }

    void date_record(Cell* c, bool ext, const uint8_t* at) {
        uint32_t packed = r_.u32();
        bool has_time = (packed & date::has_time_flag) != 0;
        if (has_time != ext) r_.fail(at);
        int32_t month = date::month_of(packed), day = date::day_of(packed);
        static constexpr int32_t month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (month < 1 || month > 12 || day < 1) r_.fail(at);
        int32_t last =
            month_days[month - 1] + (month == 2 && date::is_leap_year(date::year_of(packed)));
        if (day > last) r_.fail(at);
        double time = 0;
        if (has_time) {
            // Normalised: the local time of day lies in [0, 86400).
            time = r_.f64();
            double local = time + date::zone_offset(packed & date::zone_mask);
            if (!std::isfinite(time) || local < 0 || local >= 86400.0) r_.fail(at);
        }
        value::set_double(c, type_id::date, time);
        c->data1 = packed;
    }

    Place block(Place place, uint8_t type, bool ext, bool is_shared, const uint8_t* at) {
        uint32_t h = head(ext);
        Cell c;
        if (is_shared) {
            c = shared(at, [](uint8_t t) {
                return t == type_id::block || t == type_id::paren || t == type_id::hash ||
                       type_set::is_any_path(t);
            });
            Cell found = c;
            if (type == type_id::hash) {
                // A finished hash is shared with its table; one still being
                // filled (a block until then) gets it when it is made.
                bool finished = cell_type(&found) == type_id::hash;
                value::set_series(&c, finished ? type : static_cast<uint8_t>(type_id::block),
                                  value::series_node(&found), static_cast<int32_t>(h));
                c.data3 = found.data3;
                return put_found(place, &c, type_id::hash, at);
            }
            if (cell_type(&found) == type_id::hash) r_.fail(at);
            value::set_series(&c, type, value::series_node(&found), static_cast<int32_t>(h));
            return put_found(place, &c, type, at);
        }
        uint32_t count = r_.count(r_.field_size());
        if (h > count) r_.fail(at);
        block::make_at(&c, static_cast<int32_t>(count ? count : 1));
        Ref node = value::series_node(&c);
        value::set_series(&c, type == type_id::hash ? static_cast<uint8_t>(type_id::block) : type,
                          node, static_cast<int32_t>(h));
        Place landed = put(place, &c);
        if (type == type_id::hash) open_.push_back(Open{node, type_id::hash});
        uint32_t placed = payload_ && count >= min_global_run ? global_run(node, count) : 0;
        for (uint32_t i = placed; i < count; ++i) record(Place{node, -1});
        if (type == type_id::hash) {
            Cell made = *cell_of(landed.node, static_cast<uint32_t>(landed.index));
            made.data1 = 0;
            hash::make_in_place(&made);
            made.data1 = h;
            *cell_of(landed.node, static_cast<uint32_t>(landed.index)) = made;
            finish_open(made);
        }
        return landed;
    }

    // The payload's block of every global word (and any long run of plain
    // global words at a block's start): their words are added to the
    // global context in bulk, in the order the records would add them one
    // by one, and their cells placed in the block as those records would
    // place them; answers how many. The reader is left after the run;
    // whatever ends it is read by the records below (and refused there
    // when bad).
    static constexpr uint32_t min_global_run = 64;
    uint32_t global_run(Ref node, uint32_t count) {
        if (!r_.compact()) return 0;
        Symbols& table = *symbols_;
        // The block is fresh, made with room for its count: the cells are
        // written past its tail and taken in once the run is added.
        SeriesBuffer* b = node_buffer(node);
        auto room = static_cast<uint32_t>((arena::ref(buffer_end(b)) - b->tail) / sizeof(Cell));
        uint32_t limit = std::min(count, room);
        // The list of ids, then the indexes the add answers, is a byte
        // series (in memory start-up has touched already, where a heap
        // vector would take fresh pages), half of the block's room; it
        // moves not while the collector is off.
        Ref list = series::alloc_bytes(limit ? limit * 8 : 8);
        auto* ids = reinterpret_cast<uint32_t*>(buffer_head(node_buffer(list)));
        auto* indexes = reinterpret_cast<int32_t*>(ids + limit);
        b = node_buffer(node);
        Cell* cells = arena::at<Cell>(b->tail);
        uint32_t n = 0;
        const uint8_t* pos = r_.pos;
        const uint8_t* run_end = pos;
        while (n < limit && pos < r_.end && *pos >= type_id::word && *pos <= type_id::refinement) {
            uint8_t type = *pos++;
            // A varint as the reader takes it; anything else ends the run.
            uint32_t index = 0;
            bool complete = false;
            for (int shift = 0; pos < r_.end && shift <= 28; shift += 7) {
                uint8_t byte = *pos++;
                if (shift == 28 && (byte & 0xF0)) break;
                index |= static_cast<uint32_t>(byte & 0x7F) << shift;
                if (!(byte & 0x80)) {
                    complete = true;
                    break;
                }
            }
            if (!complete || index >= table.count || table.ids[index] == 0) break;
            // The table index stands in the word's index until the add.
            value::set_word(&cells[n], type, context::global, table.ids[index],
                            static_cast<int32_t>(index));
            ids[n++] = table.ids[index];
            run_end = pos;
        }
        if (n < min_global_run) return 0;
        context::add_globals(ids, n, indexes);
        b = node_buffer(node);
        cells = arena::at<Cell>(b->tail);
        for (uint32_t i = 0; i < n; ++i) {
            int32_t& global = table.globals[cells[i].data3];
            // A word added for this symbol is its first: global_index would
            // answer the same.
            if (global < 0)
                global = indexes[i] >= 0 ? indexes[i] : context::global_index(cells[i].data2);
            cells[i].data3 = static_cast<uint32_t>(global);
        }
        b->tail += n * static_cast<uint32_t>(sizeof(Cell));
        r_.pos = run_end;
        return n;
    }

    Place text(Place place, uint8_t type, bool ext, bool is_shared, const uint8_t* at) {
        uint32_t h = head(ext);
        Cell c;
        if (is_shared) {
            c = shared(at, [](uint8_t t) { return type_set::is_any_string(t); });
            value::set_cell(&c, type, h, value::series_node(&c), 0);
            return put(place, &c);
        }
        const uint8_t* field = r_.pos;
        uint32_t e = r_.varint();
        uint32_t shift = e & 3;
        if (shift == 3) r_.fail(field);
        uint32_t count = e >> 2;
        uint32_t unit = 1u << shift;
        const uint8_t* units = r_.bytes(static_cast<size_t>(count) * unit);
        if (h > count) r_.fail(at);
        if (unit == 4) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t cp;
                std::memcpy(&cp, units + 4 * i, 4);
                if (cp > 0x10FFFF) r_.fail(units + 4 * i);
            }
        }
        value::set_none(&c);
        string::make_at_unit(&c, count, unit);
        SeriesBuffer* b = node_buffer(value::series_node(&c));
        std::memcpy(buffer_head(b), units, static_cast<size_t>(count) * unit);
        b->tail = b->head + count * unit;
        value::set_cell(&c, type, h, value::series_node(&c), 0);
        return put(place, &c);
    }

    Place bytes(Place place, uint8_t type, bool ext, bool is_shared, const uint8_t* at) {
        bool binary = type == type_id::binary;
        uint32_t h = binary ? head(ext) : 0;
        Cell c;
        if (is_shared) {
            c = shared(
                at, binary ? [](uint8_t t) { return t == type_id::binary; }
                           : [](uint8_t t) { return t == type_id::bitset; });
            if (binary) c.data1 = h;
            return put(place, &c);
        }
        uint32_t count = r_.count(0);
        const uint8_t* data = r_.bytes(count);
        if (h > count) r_.fail(at);
        value::set_none(&c);
        if (binary) {
            binary::load_at(data, count, &c);
            c.data1 = h;
        } else {
            bitset::make_at(&c, count, 0, ext);
            if (count) std::memcpy(bitset::get_data(&c), data, count);
        }
        return put(place, &c);
    }

    Place vector_record(Place place, bool ext, bool is_shared, const uint8_t* at) {
        uint32_t h = head(ext);
        Cell c;
        if (is_shared) {
            c = shared(at, [](uint8_t t) { return t == type_id::vector; });
            c.data1 = h;
            return put(place, &c);
        }
        const uint8_t* field = r_.pos;
        uint8_t e = r_.byte();
        auto element_type = static_cast<uint8_t>(e >> 2);
        uint32_t unit = 1u << (e & 3);
        if (!vector::is_element_type(element_type) ||
            !vector::is_valid_size(element_type, unit * 8))
            r_.fail(field);
        uint32_t count = r_.count(unit);
        const uint8_t* data = r_.bytes(static_cast<size_t>(count) * unit);
        if (h > count) r_.fail(at);
        value::set_none(&c);
        vector::make_at(&c, element_type, unit * 8, count);
        if (count)
            std::memcpy(buffer_head(node_buffer(c.data2)), data, static_cast<size_t>(count) * unit);
        c.data1 = h;
        return put(place, &c);
    }

    Place image_record(Place place, bool ext, bool is_shared, const uint8_t* at) {
        uint32_t h = head(ext);
        Cell c;
        if (is_shared) {
            c = shared(at, [](uint8_t t) { return t == type_id::image; });
            c.data1 = h;
            return put(place, &c);
        }
        const uint8_t* size_at = r_.pos;
        uint32_t width = r_.varint();
        uint32_t height = r_.varint();
        if (!image_codec::is_size_allowed(width, height)) r_.fail(size_at);
        uint64_t total = uint64_t{width} * height;
        const uint8_t* data = r_.bytes(static_cast<size_t>(total) * 4);
        if (h > total) r_.fail(at);
        value::set_none(&c);
        image::make_at(&c, width, height, 0);
        uint32_t* pixels = image::bitmap_of(&c)->pixels;
        for (uint64_t i = 0; i < total; ++i) {
            const uint8_t* p = data + i * 4;
            pixels[i] =
                uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        }
        c.data1 = h;
        return put(place, &c);
    }

    Place map(Place place, bool is_shared, const uint8_t* at) {
        Cell c;
        if (is_shared) {
            // A map still being filled is a block until it is made.
            c = shared(at, [](uint8_t t) { return t == type_id::map || t == type_id::block; });
            return put_found(place, &c, type_id::map, at);
        }
        uint32_t count = r_.count(r_.field_size());
        if (count % 2) r_.fail(at);
        block::make_at(&c, static_cast<int32_t>(count ? count : 1));
        Ref node = value::series_node(&c);
        Place landed = put(place, &c);
        open_.push_back(Open{node, type_id::map});
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* key_at = r_.pos;
            Place key = record(Place{node, -1});
            if (i % 2 == 0 && !map::is_valid_key_type(
                                  cell_type(cell_of(key.node, static_cast<uint32_t>(key.index)))))
                r_.fail(key_at);
        }
        // A repeated key's pair is cut out of the buffer when the table is
        // made, moving the cells after it: references among the map's own
        // values to the map are marked as maps without a table first and
        // found again; those to a container around it could not be, so a
        // map that holds them must not shrink.
        bool holds_outer = false;
        for (Pending& pending : pending_) {
            if (pending.node == 0 || pending.place.node != node) continue;
            if (pending.node != node) {
                holds_outer = true;
                continue;
            }
            Cell* cell = cell_of(node, static_cast<uint32_t>(pending.place.index));
            cell->header = (cell->header & cell_flag_new_line) | type_id::map;
            cell->data1 = 0;
            cell->data3 = 0;
            pending.node = 0; // done here
        }
        Cell made = *cell_of(landed.node, static_cast<uint32_t>(landed.index));
        map::make_at(&made, count / 2);
        *cell_of(landed.node, static_cast<uint32_t>(landed.index)) = made;
        if (holds_outer && buffer_cell_count(node) != count) r_.fail(at);
        for (uint32_t i = 0; i < buffer_cell_count(node); ++i) {
            Cell* cell = cell_of(node, i);
            if (cell_type(cell) == type_id::map && cell->data2 == node && cell->data3 == 0)
                cell->data3 = made.data3;
        }
        finish_open(made);
        return landed;
    }

    void native(Cell* c, uint8_t type) {
        const uint8_t* field = r_.pos;
        uint32_t index = r_.varint();
        uint32_t slots = type == type_id::action ? native::action_table_slots : native::table_slots;
        if (index < 1 || index > slots) r_.fail(field);
        const uint8_t* end = r_.end;
        const uint8_t* deferred_at = nullptr;
        if (payload_ && r_.pos < r_.end && *r_.pos == deferred_function) {
            // The deferred form: the length, the spec record.
            deferred_at = r_.pos++;
            const uint8_t* length_at = r_.pos;
            uint32_t length = r_.varint();
            if (length == 0 || length > r_.left()) r_.fail(length_at);
            if (defer_ &&
                native::make_unread(c, static_cast<int32_t>(index), type,
                                    -1 - static_cast<int32_t>(deferred_at - data_start))) {
                r_.pos += length;
                return;
            }
            r_.end = r_.pos + length; // read at once, within its length
        }
        Cell spec = scratch_record();
        if (cell_type(&spec) != type_id::block) r_.fail(field);
        if (deferred_at) {
            if (r_.pos != r_.end) r_.fail();
            r_.end = end;
            if (value::series_head(&spec) != 0) r_.fail(deferred_at);
        }
        native::make_indexed(c, &spec, static_cast<int32_t>(index), type);
    }

    // Reads an unread native's or action's spec (the reader holds the
    // record of its deferred form): its cells fill the spec block.
    void fill_unread_native(const Cell* fn) {
        Cell held = *fn;
        const uint8_t* at = r_.pos;
        bool for_op = function::more_cell(&held, function::more::body)->data3 == op_wrapped;
        Cell spec = scratch_record();
        if (r_.pos != r_.end) r_.fail();
        if (cell_type(&spec) != type_id::block || value::series_head(&spec) != 0) r_.fail(at);
        if (for_op && !op::check_spec(&spec)) r_.fail(at);
        Ref node = value::series_node(&spec);
        uint32_t count = buffer_cell_count(node);
        append_cells(held.data2, node, count);
        value::set_none(node_cells(held.data3));
    }

    void routine_(Cell* c, bool cell_args) {
        const uint8_t* field = r_.pos;
        int32_t code = routine::find_code(symbol::utf8_text(symbol()));
        if (code == 0) r_.fail(field);
        int32_t second = r_.zigzag();
        const uint8_t* end = r_.end;
        int32_t arity = -1;
        const uint8_t* deferred_at = nullptr;
        if (payload_ && r_.pos < r_.end && *r_.pos == deferred_function) {
            // The deferred form: the arity, the length, the spec record.
            deferred_at = r_.pos++;
            const uint8_t* arity_at = r_.pos;
            uint32_t n = r_.varint();
            if (n > 31) r_.fail(arity_at);
            arity = static_cast<int32_t>(n);
            const uint8_t* length_at = r_.pos;
            uint32_t length = r_.varint();
            if (length == 0 || length > r_.left()) r_.fail(length_at);
            if (defer_) {
                r_.pos += length;
                Cell* saved = stack::arguments.top;
                *c = *routine::push_unread(arity, code, second, cell_args,
                                           -1 - static_cast<int32_t>(deferred_at - data_start));
                stack::arguments.top = saved;
                return;
            }
            r_.end = r_.pos + length; // read at once, within its length
        }
        Cell spec = scratch_record();
        if (cell_type(&spec) != type_id::block) r_.fail(field);
        if (deferred_at) {
            if (r_.pos != r_.end) r_.fail();
            r_.end = end;
            if (value::series_head(&spec) != 0 ||
                routine::arity_of_spec(value::series_node(&spec)) != arity)
                r_.fail(deferred_at);
        }
        Cell* saved = stack::arguments.top;
        *c = defer_ ? *routine::push_words_unmade(&spec, code, second, cell_args)
                    : *routine::push(&spec, nullptr, code, second, cell_args);
        stack::arguments.top = saved;
    }

    // Appends the first count cells of the source block to the target
    // block, in one go (the collector is off while a decoder runs).
    static void append_cells(Ref target, Ref source, uint32_t count) {
        SeriesBuffer* t = node_buffer(target);
        uint64_t used = t->tail - t->head;
        uint64_t needed = used + uint64_t{count} * sizeof(Cell);
        if (needed > t->size) t = series::expand(t, needed);
        std::memcpy(buffer_head(t) + used, buffer_cells(source), size_t{count} * sizeof(Cell));
        t->tail += count * static_cast<uint32_t>(sizeof(Cell));
    }

    // Reads an unread routine's spec (the reader holds the record of its
    // deferred form): it must give the routine's arity; its cells fill the
    // routine's spec block.
    void fill_unread_routine(const Cell* fn) {
        Cell held = *fn;
        const uint8_t* at = r_.pos;
        Cell spec = scratch_record();
        if (r_.pos != r_.end) r_.fail();
        if (cell_type(&spec) != type_id::block || value::series_head(&spec) != 0 ||
            routine::arity_of_spec(value::series_node(&spec)) != routine::get_arity(&held))
            r_.fail(at);
        Ref node = value::series_node(&spec);
        uint32_t count = buffer_cell_count(node);
        append_cells(held.data2, node, count);
        value::set_none(function::more_cell(&held, function::more::body));
    }

  public:
    // A routine!, or an op! of one.
    static bool is_routine_like(const Cell* fn) {
        uint8_t type = cell_type(fn);
        if (type == type_id::op) type = static_cast<uint8_t>(fn->header >> 16);
        return type == type_id::routine;
    }

  private:
    // Reads a function, routine, native or action left unread.
    void fill_unread(const Cell* fn) {
        uint8_t type = cell_type(fn);
        if (type == type_id::op) type = static_cast<uint8_t>(fn->header >> 16);
        if (type == type_id::native || type == type_id::action) {
            fill_unread_native(fn);
        } else if (type == type_id::routine) {
            fill_unread_routine(fn);
        } else {
            fill_unread_function(fn);
        }
    }

    // A context record's words (and values, placed into the object).
    // The symbols of one: up to 32 (nearly every context) in place, more
    // on the heap, so that reading one takes no heap block.
    class SymbolList {
      public:
        SymbolList() = default;
        SymbolList(const SymbolList&) = delete;
        SymbolList& operator=(const SymbolList&) = delete;
        // Room for n symbols, before the first is added.
        void reserve(uint32_t n) {
            if (n <= in_place) return;
            heap_.resize(n);
            data_ = heap_.data();
        }
        void push_back(uint32_t s) { data_[size_++] = s; }
        uint32_t size() const { return size_; }
        const uint32_t* data() const { return data_; }
        uint32_t operator[](uint32_t i) const { return data_[i]; }
        const uint32_t* begin() const { return data_; }
        const uint32_t* end() const { return data_ + size_; }

      private:
        static constexpr uint32_t in_place = 32;
        uint32_t place_[in_place];
        uint32_t* data_ = place_;
        uint32_t size_ = 0;
        std::vector<uint32_t> heap_;
    };
    struct ContextWords {
        uint32_t flags = 0;
        SymbolList symbols;
    };
    void context_words(ContextWords& words) {
        const uint8_t* at = r_.pos;
        uint8_t lead = r_.byte();
        if (lead != type_id::context) r_.fail(at);
        words.flags = r_.varint();
        uint32_t count = r_.count(r_.field_size());
        words.symbols.reserve(count);
        for (uint32_t i = 0; i < count; ++i) words.symbols.push_back(symbol());
    }

    void function(Cell* c) {
        const uint8_t* at = r_.pos;
        // The attribute flags (check_spec finds them again) and, in the
        // payload only, the library's flag.
        uint32_t recorded = r_.varint();
        int32_t second = r_.zigzag();
        if (defer_ && unread_function_at_once(c, recorded, second)) return;
        ContextWords words;
        context_words(words);
        if (payload_ && r_.pos < r_.end && *r_.pos == deferred_function) {
            const uint8_t* deferred_at = r_.pos++;
            const uint8_t* length_at = r_.pos;
            uint32_t length = r_.varint();
            if (length == 0 || length > r_.left()) r_.fail(length_at);
            if (defer_) {
                r_.pos += length;
                unread_function(c, words, recorded, second, deferred_at);
                return;
            }
            // Read at once, within its length.
            const uint8_t* end = r_.end;
            r_.end = r_.pos + length;
            spec_and_body(c, words, recorded, second, at, false);
            if (r_.pos != r_.end) r_.fail();
            r_.end = end;
            return;
        }
        spec_and_body(c, words, recorded, second, at, true);
    }

    // The spec record, the function's context made from it (which must
    // hold the recorded words), then the body record, which may come in its
    // deferred form when body_may_defer.
    void spec_and_body(Cell* c, const ContextWords& words, uint32_t recorded, int32_t second,
                       const uint8_t* at, bool body_may_defer) {
        Cell spec = scratch_record();
        if (cell_type(&spec) != type_id::block) r_.fail(at);
        uint32_t flags = function::check_spec(&spec);
        if (payload_) flags |= recorded & function::flag::library;
        Ref context = context::make_from_words(&spec, true, false, context::kind::function);
        if (context::word_count(context) != words.symbols.size()) r_.fail(at);
        for (uint32_t i = 0; i < words.symbols.size(); ++i) {
            uint32_t s = value::word_symbol(context::word_at(context, static_cast<int32_t>(i)));
            if (symbol::resolve(s) != symbol::resolve(words.symbols[i])) r_.fail(at);
        }
        contexts_.push_back(context);
        uint32_t paths_before = paths_followed_;
        Cell body;
        const uint8_t* deferred_at = nullptr;
        if (body_may_defer && payload_ && r_.pos < r_.end && *r_.pos == deferred_body) {
            deferred_at = r_.pos;
            ++r_.pos;
            const uint8_t* length_at = r_.pos;
            uint32_t length = r_.varint();
            if (length == 0 || length > r_.left()) r_.fail(length_at);
            if (defer_) {
                r_.pos += length;
                value::set_none(&body);
            } else {
                // Read at once, within its length.
                const uint8_t* end = r_.end;
                r_.end = r_.pos + length;
                body = scratch_record();
                if (r_.pos != r_.end) r_.fail();
                r_.end = end;
                if (cell_type(&body) == type_id::block && value::series_head(&body) != 0)
                    r_.fail(at);
                deferred_at = nullptr;
            }
        } else {
            body = scratch_record();
        }
        if (cell_type(&body) != type_id::block && cell_type(&body) != type_id::none) r_.fail(at);
        Cell second_cell;
        value::set_integer(&second_cell, second);
        Cell* saved = stack::arguments.top;
        // A body that reached other values by reference may share a series
        // with them: it is copied, as a function made from source copies its
        // body; else the fresh body is the function's own.
        auto make = paths_followed_ == paths_before ? function::adopt : function::push;
        Cell* made = make(&spec, &body, context, second >= 0 ? &second_cell : nullptr, flags);
        *c = *made;
        stack::arguments.top = saved;
        if (deferred_at)
            value::set_integer(function::more_cell(c, function::more::body),
                               static_cast<int32_t>(deferred_at - data_start));
    }

    // A context record at the reader followed by a deferred function: the
    // function is made unread, its context with its words unmade (the
    // record's place kept for them), and true answered. Else the reader is
    // left where it was.
    bool unread_function_at_once(Cell* c, uint32_t recorded, int32_t second) {
        const uint8_t* context_at = r_.pos;
        if (!skip_context_words()) {
            r_.pos = context_at;
            return false;
        }
        const uint8_t* deferred_at = r_.pos++;
        const uint8_t* length_at = r_.pos;
        uint32_t length = r_.varint();
        if (length == 0 || length > r_.left()) r_.fail(length_at);
        r_.pos += length;
        Ref context = context::make_unmade(static_cast<uint32_t>(context_at - data_start));
        contexts_.push_back(context);
        make_unread(c, context, recorded, second, deferred_at);
        return true;
    }

    // Passes over a context record whose symbols are all in the table;
    // true when a deferred function follows it.
    bool skip_context_words() {
        if (!r_.compact() || r_.pos >= r_.end || *r_.pos != type_id::context) return false;
        ++r_.pos;
        r_.varint();
        uint32_t count = r_.count(1);
        uint32_t symbols = symbols_->count;
        for (uint32_t i = 0; i < count; ++i)
            if (r_.varint() >= symbols) return false;
        return r_.pos < r_.end && *r_.pos == deferred_function;
    }

    // A function whose spec and body stay unread: made from its context
    // record alone, with an empty spec block and, in the body cell, the
    // place of its deferred form as -1 - offset. Reading it later checks the
    // spec against these words and flags.
    void unread_function(Cell* c, const ContextWords& words, uint32_t recorded, int32_t second,
                         const uint8_t* deferred_at) {
        auto count = static_cast<uint32_t>(words.symbols.size());
        Ref context = context::make_node(count, true, false, 0, context::kind::function);
        if (context::add_symbols(context, words.symbols.data(), count) != count)
            r_.fail(deferred_at);
        contexts_.push_back(context);
        make_unread(c, context, recorded, second, deferred_at);
    }

    void make_unread(Cell* c, Ref context, uint32_t recorded, int32_t second,
                     const uint8_t* deferred_at) {
        Cell second_cell;
        value::set_integer(&second_cell, second);
        uint32_t flags = recorded & (function::flag::attributes | function::flag::library);
        *c = function::make_unread(context, second >= 0 ? &second_cell : nullptr, flags,
                                   -1 - static_cast<int32_t>(deferred_at - data_start));
    }

    // Reads an unread function's spec and body (the reader holds the two
    // records of its deferred form): the spec must give the function's
    // words, in order, and its attribute flags; its cells fill the
    // function's spec block.
    void fill_unread_function(const Cell* fn) {
        Cell held = *fn;
        const uint8_t* at = r_.pos;
        Cell spec = scratch_record();
        if (cell_type(&spec) != type_id::block || value::series_head(&spec) != 0) r_.fail(at);
        // An op!'s header does not carry the attribute flags: only a
        // function!'s is compared.
        uint32_t flags = function::check_spec(&spec);
        if (cell_type(&held) == type_id::function &&
            flags != (held.header & function::flag::attributes))
            r_.fail(at);
        Ref context = function::context_of(&held);
        uint32_t words = context::word_count(context); // makes unmade words
        // Nothing below allocates: the word block and the alias table are
        // read once.
        const Cell* context_words = node_cells(context::word_block(context));
        const symbol::Aliases aliases;
        Ref node = value::series_node(&spec);
        uint32_t count = buffer_cell_count(node);
        const Cell* items = cell_of(node, 0);
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const Cell* item = items + i;
            uint8_t t = cell_type(item);
            if (t != type_id::word && t != type_id::get_word && t != type_id::lit_word &&
                t != type_id::refinement)
                continue;
            if (n >= words || aliases.resolve(value::word_symbol(item)) !=
                                  aliases.resolve(value::word_symbol(&context_words[n])))
                r_.fail(at);
            ++n;
        }
        if (n != words) r_.fail(at);
        at = r_.pos;
        Cell body = scratch_record();
        if (r_.pos != r_.end) r_.fail();
        if (cell_type(&body) != type_id::block && cell_type(&body) != type_id::none) r_.fail(at);
        if (cell_type(&body) == type_id::block && value::series_head(&body) != 0) r_.fail(at);
        // Both read: the function takes them.
        append_cells(held.data2, node, count);
        *function::more_cell(&held, function::more::body) = body;
    }

    // A function this decode left unread, read at once: an op! made from
    // it needs its spec while decoding.
    void read_now(const Cell* fn) {
        if (!function::is_spec_unread(fn)) return;
        int32_t offset = -1 - value::integer_of(function::more_cell(fn, function::more::body));
        Reader saved = r_;
        r_.pos = data_start + offset + 1;
        if (is_routine_like(fn)) r_.varint(); // the arity
        uint32_t length = r_.varint();        // checked when the function was made
        r_.end = r_.pos + length;
        fill_unread(fn);
        r_ = saved;
    }

    Place object(Place place, bool ext, bool is_shared, const uint8_t* at) {
        Cell c;
        if (is_shared) {
            c = shared(at, [](uint8_t t) { return t == type_id::object; });
            return put(place, &c);
        }
        r_.zigzag(); // the class: a decoded object gets a class of its own
        if (ext) {
            r_.zigzag();
            r_.zigzag();
        }
        ContextWords words;
        context_words(words);
        if ((words.flags & 0x14) != 0x10) r_.fail(at);
        value::set_none(&c);
        object::make_empty(&c, static_cast<uint32_t>(words.symbols.size()));
        Ref context = c.data1;
        // Fresh words only (a repeated word fails); their values follow.
        auto count = static_cast<uint32_t>(words.symbols.size());
        uint32_t before = context::word_count(context);
        if (context::add_symbols(context, words.symbols.data(), count) != count) r_.fail(at);
        Cell* values = context::values(context);
        for (uint32_t i = 0; i < count; ++i) value::set_none(&values[before + i]);
        c.data2 = static_cast<uint32_t>(object::next_class_id());
        *context::owner(context) = c;
        contexts_.push_back(context);
        Place landed = put(place, &c);
        fill_fields(context, 0, static_cast<uint32_t>(words.symbols.size()));
        Cell made = *cell_of(landed.node, static_cast<uint32_t>(landed.index));
        object::install_on_set(&made);
        *cell_of(landed.node, static_cast<uint32_t>(landed.index)) = made;
        return landed;
    }

    // Reads `count` records into the context's values from index `first`.
    // Each value goes straight into its slot, so that a container among
    // them is reachable by reference paths while it fills.
    // Values kept in the context's own buffer (an error's, copied from its
    // prototype) follow its header and owner cells there.
    void fill_fields(Ref context, uint32_t first, uint32_t count) {
        const Cell* header = context::header(context);
        const bool in_context = (header->header & context::flag::values_inline) != 0;
        Ref values = in_context ? context : header->data2;
        uint32_t at = first + (in_context ? 2 : 0);
        for (uint32_t i = 0; i < count; ++i) record(Place{values, static_cast<int32_t>(at + i)});
    }

    Place error(Place place, bool is_shared, const uint8_t* at) {
        Cell c;
        if (is_shared) {
            c = shared(at, [](uint8_t t) { return t == type_id::error; });
            return put(place, &c);
        }
        uint32_t code = r_.varint();
        const Cell* category = code / 100 < 10 ? error::category_object(code / 100) : nullptr;
        if (!category || object::count_words(category) <= 2 + code % 100) r_.fail(at);
        value::set_none(&c);
        error::make_from_code_value(&c, static_cast<int32_t>(code), nullptr, nullptr, nullptr);
        contexts_.push_back(c.data1);
        Place landed = put(place, &c);
        fill_fields(c.data1, error::field::arg1, 6);
        return landed;
    }

    Place word(Place place, uint8_t type, bool ext) {
        const uint8_t* at = r_.pos;
        uint32_t s = symbol();
        Cell c;
        if (boot_) {
            if (!ext) {
                value::set_word(&c, type, context::global, s, global_index(s));
                return put(place, &c);
            }
            uint32_t record_index = r_.varint();
            int32_t index = r_.zigzag();
            uint32_t root = root_base_ + record_index;
            if (root_base_ + static_cast<uint64_t>(record_index) >= buffer_cell_count(target_))
                r_.fail(at);
            Cell holder = *cell_of(target_, root);
            Ref context = context_of(holder);
            if (!context) r_.fail(at);
            return bound(place, type, s, context, index, at);
        }
        if (!ext) {
            value::set_word(&c, type, payload_ ? context::global : 0, s,
                            payload_ ? global_index(s) : -1);
            return put(place, &c);
        }
        int32_t index = r_.zigzag();
        const uint8_t* kind_at = r_.pos;
        uint32_t kind = r_.varint();
        Ref context = 0;
        if (kind == binding::global) {
            value::set_word(&c, type, context::global, s, global_index(s));
            return put(place, &c);
        } else if (kind == binding::unbound && payload_) {
            value::set_word(&c, type, 0, s, -1);
            return put(place, &c);
        } else if (kind == binding::known) {
            context = known_context(r_.varint(), kind_at);
        } else if (kind == binding::inline_) {
            // The words of a context the value did not hold: its values are
            // not available, as those of a function that is not running.
            ContextWords words;
            context_words(words);
            if (!(words.flags & 0x04)) r_.fail(kind_at);
            context = context::make_node(static_cast<uint32_t>(words.symbols.size()), true, false,
                                         0, context::kind::function);
            Cell word;
            for (uint32_t w : words.symbols) {
                if (context::find_symbol(context, w, false) >= 0) r_.fail(kind_at);
                value::set_word(&word, type_id::word, 0, w);
                context::add_word(context, &word);
            }
            contexts_.push_back(context);
        } else if (kind == binding::owner) {
            Cell holder = follow_path();
            if (cell_type(&holder) != type_id::block) r_.fail(kind_at);
            Place landed = record(Place{value::series_node(&holder), -1});
            Cell made = *cell_of(landed.node, static_cast<uint32_t>(landed.index));
            if (cell_type(&made) != type_id::object) r_.fail(kind_at);
            context = made.data1;
        } else {
            r_.fail(kind_at);
        }
        // The recorded index is a hint: taken when the context's word there
        // is the symbol's (a context holds each symbol once, in any case),
        // else the word is found by symbol.
        if (index >= 0 && static_cast<uint32_t>(index) < context::word_count(context) &&
            same_symbol(value::word_symbol(context::word_at(context, index)), s)) {
            Cell found;
            value::set_word(&found, type, context, s, index);
            return put(place, &found);
        }
        return bound(place, type, s, context, -1, at);
    }

    // The same symbol, or case variants of one: most often the very same.
    static bool same_symbol(uint32_t a, uint32_t b) {
        return a == b || symbol::resolve(a) == symbol::resolve(b);
    }

    static Ref context_of(const Cell& holder) {
        uint8_t t = cell_type(&holder);
        if (t == type_id::object || t == type_id::error || t == type_id::function ||
            is_word_record(t))
            return holder.data1;
        return 0;
    }

    // A word bound in the context: at the index when given (its symbol must
    // match), else found by symbol.
    Place bound(Place place, uint8_t type, uint32_t s, Ref context, int32_t index,
                const uint8_t* at) {
        uint32_t count = context::word_count(context);
        if (index >= 0) {
            if (static_cast<uint32_t>(index) >= count) r_.fail(at);
            uint32_t there = value::word_symbol(context::word_at(context, index));
            if (symbol::resolve(there) != symbol::resolve(s)) r_.fail(at);
        } else {
            index = context::find_symbol(context, s, true);
            // `self` is bound to the context without being one of its words:
            // it stands for the context's object.
            if (index < 0 &&
                !(type == type_id::word && symbol::resolve(s) == symbol::find_any_case("self")))
                r_.fail(at);
            if (index < 0) index = -1;
        }
        Cell c;
        value::set_word(&c, type, context, s, index);
        return put(place, &c);
    }

    Reader r_;
    Ref target_;
    bool boot_;
    bool payload_;      // the library payload: codec-mode bindings with ext
    bool assigns_;      // 0xC4 allowed: at boot, and in the library payload
    bool global_words_; // a word without ext is bound to the global context
    uint32_t root_base_;
    Cell scratch_;
    Symbols own_symbols_;
    Symbols* symbols_ = &own_symbols_;
    bool defer_ = false;
    uint32_t known_base_ = 0; // contexts of the boot decode before this one's
    uint32_t last_index_ = 0;
    std::vector<Ref> contexts_;
    std::vector<uint32_t> steps_;
    std::vector<Open> open_;
    std::vector<Pending> pending_;
    uint32_t paths_followed_ = 0; // reference paths read so far
    int depth_ = 0;
};

// Frees an expanded body and forgets the data start on every exit.
struct DecodeScope {
    unsigned char* expanded = nullptr;
    ~DecodeScope() {
        lz::free_buffer(expanded);
        data_start = nullptr;
    }
};

[[noreturn]] void invalid_data() {
    Cell* none = stack::push_slot();
    value::set_none(none);
    error::fire(error::Category::script, "invalid-data", none);
}

} // namespace

namespace {

void load_deferred_body(const Cell* fn);
void load_unmade_words(Ref context);

// The symbol table's name hashes made ahead, in table order (or none).
struct NameHashes {
    const uint32_t* values = nullptr;
    uint32_t count = 0;
};

void decode_image(const uint8_t* data, size_t length, Cell* target, bool boot, bool payload,
                  bool defer, NameHashes hashes) {
    CollectorOff off;
    DecodeScope scope;
    Cell* saved_top = stack::arguments.top;
    if (length < header_size || std::memcmp(data, "ZEPBIN", 6) != 0) invalid_data();
    data_start = data;
    uint8_t flags = data[7];
    const uint8_t* body = data + header_size;
    const uint8_t* end = data + length;
    if (flags & flag::compressed) {
        uint32_t size = 0;
        scope.expanded = lz::decompress(body, length - header_size, &size);
        if (!scope.expanded) invalid_data();
        body = scope.expanded;
        end = body + size;
        data_start = body - header_size;
        defer = false; // the expanded bytes do not stay
    }
    bool compact = (flags & flag::compact) != 0;
    Reader header(body, end, compact, fail_at);
    // Header varints are read within 20 bytes (or the end).
    Reader limited = header;
    if (limited.left() > 20) limited.end = limited.pos + 20;
    limited.varint(); // root count
    const uint8_t* at = limited.pos;
    uint32_t record_length = limited.varint();
    uint32_t count = 0, size = 0;
    if (flags & flag::symbols) {
        count = limited.varint();
        size = limited.varint();
    }
    header.pos = limited.pos;
    const uint8_t* offsets = nullptr;
    const uint8_t* names = nullptr;
    if (flags & flag::symbols) {
        if (count > header.left() / 4) header.fail(at);
        offsets = header.bytes(static_cast<size_t>(count) * 4);
        if (size > header.left() || (size > 0 && header.pos[size - 1] != 0) ||
            (count > 0 && size == 0))
            header.fail(at);
        names = header.bytes(size);
    }
    if (record_length > header.left()) header.fail(at);
    Reader records(header.pos, header.pos + record_length, compact, fail_at);
    Ref target_node = value::series_node(target);
    uint32_t root_base = buffer_cell_count(target_node);
    Decoder decoder(records, target_node, boot, payload, root_base);
    if (defer) {
        deferred = DeferredState{};
        deferred.data = data;
        deferred.length = length;
        decoder.defer_bodies();
        context::make_unmade_words = load_unmade_words;
    }
    decoder.symbols(offsets, names, count, size);
    if (payload) decoder.intern_symbols(hashes.count == count ? hashes.values : nullptr);
    decoder.records();
    if (defer) {
        decoder.keep_for_deferred(data, length);
        function::load_body = load_deferred_body;
    }
    stack::arguments.top = saved_top;
}

// A read of a deferred form: errors are placed in the payload, and the
// collector stays off, so cells and buffers the caller holds stay put. The
// target and scratch blocks are shared by every read (sparing two blocks a
// read); the outermost read starts the scratch block empty, as a read that
// an error ended may have left cells in it.
struct DeferredRead {
    const uint8_t* saved_start = data_start;
    CollectorOff off;
    Ref target = 0;
    Ref scratch = 0;
    DeferredRead() {
        data_start = deferred.data;
        if (!deferred.blocks_root) {
            Cell blocks[2];
            block::make_at(&blocks[0], 1);
            block::make_at(&blocks[1], 8);
            deferred.blocks_root = roots::length();
            roots::append(&blocks[0]);
            roots::append(&blocks[1]);
        }
        const Cell* held = &node_cells(roots::block)[deferred.blocks_root];
        target = value::series_node(&held[0]);
        scratch = value::series_node(&held[1]);
        if (deferred.reads++ == 0) {
            SeriesBuffer* b = node_buffer(scratch);
            b->tail = b->head;
        }
    }
    ~DeferredRead() {
        --deferred.reads;
        data_start = saved_start;
    }
    DeferredRead(const DeferredRead&) = delete;
    DeferredRead& operator=(const DeferredRead&) = delete;
};

// Makes the words of a function context that the boot decode left unmade,
// from the context record at the place its token gives.
void load_unmade_words(Ref context) {
    DeferredRead read;
    Cell* saved_top = stack::arguments.top;
    uint32_t offset = context::unmade_token(context);
    if (!deferred.data || offset >= deferred.length)
        fail_at(deferred.data ? deferred.data + offset : nullptr);
    Reader reader(deferred.data + offset, deferred.data + deferred.length, true, fail_at);
    Decoder decoder(reader, read.target, false, true, 0, read.scratch);
    decoder.read_unmade_words(context);
    stack::arguments.top = saved_top;
}

// Reads the deferred body whose place in the payload the function's body
// cell holds (see DeferredState).
void load_deferred_body(const Cell* fn) {
    DeferredRead read;
    Cell* saved_top = stack::arguments.top;
    int32_t stored = value::integer_of(function::more_cell(fn, function::more::body));
    // A negative place: the whole function (spec and body) is unread.
    bool whole = stored < 0;
    int32_t offset = whole ? -1 - stored : stored;
    uint8_t lead = whole ? deferred_function : deferred_body;
    if (!deferred.data || !deferred.contexts_root ||
        static_cast<size_t>(offset) >= deferred.length || deferred.data[offset] != lead)
        fail_at(deferred.data ? deferred.data + offset : nullptr);
    Reader length(deferred.data + offset + 1, deferred.data + deferred.length, true, fail_at);
    // A routine's form gives its arity first (checked against the spec).
    if (whole && Decoder::is_routine_like(fn)) length.varint();
    uint32_t size = length.varint();
    if (size > length.left()) length.fail();
    Reader reader(length.pos, length.pos + size, true, fail_at);
    Decoder decoder(reader, read.target, false, true, 0, read.scratch);
    decoder.read_deferred_body(fn);
    stack::arguments.top = saved_top;
}

} // namespace

void decode(const uint8_t* data, size_t length, Cell* target, bool boot) {
    decode_image(data, length, target, boot, false, false, {});
}

void decode_snapshot(const uint8_t* data, size_t length, Cell* target, bool defer_bodies,
                     const uint32_t* name_hashes, uint32_t name_hash_count) {
    decode_image(data, length, target, false, true, defer_bodies, {name_hashes, name_hash_count});
}

} // namespace zep::zepbin
