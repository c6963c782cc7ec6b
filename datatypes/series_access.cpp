// series!: single elements (pick, poke, random) and the owner field
// (reflect, modify).
#include <cstring>
#include <utility>

#include "datatypes/ownership.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/bytes/random.h"

namespace zep::series {

namespace {

// The one none cell pick answers for out-of-range positions; callers copy it rather than keep the
// pointer.
Cell none_value = {type_id::none, 0, 0, 0};

// The element index of pick and poke, or -1 when n is 0 or the index falls
// outside the buffer.
int64_t element_index(const Cell* series, int32_t n) {
    int64_t h = value::series_head(series);
    // n counts from 1 forward and from the head backward when negative: head 3 with n 1 gives 3, n
    // -1 gives 2, and n 0 is always rejected.
    int64_t i = n > 0 ? h + n - 1 : h + n;
    if (n == 0 || i < 0 || i >= total_length(series)) return -1;
    return i;
}

unsigned char* unit_address(const Cell* series, int64_t index) {
    SeriesBuffer* b = node_buffer(series->data2);
    // No bounds check here; callers pass an index that element_index already accepted.
    return buffer_head(b) + static_cast<uint64_t>(index) * buffer_unit(b);
}

// The element at index as a value: the cell itself for the block types, a
// value pushed on the argument stack otherwise.
Cell* element_value(const Cell* series, int64_t index) {
    uint8_t type = cell_type(series);
    // Block-like and map! elements are cells, so the cell inside the buffer is answered in place
    // rather than copied.
    if (is_block_type(type) || type == type_id::map)
        return reinterpret_cast<Cell*>(unit_address(series, index));
    uint32_t unit = unit_of(series);
    if (type == type_id::vector) {
        if (!vector_push_element) error::fire(error::Category::internal, "not-done");
        return vector_push_element(unit_address(series, index), unit, series->data3);
    }
    Cell* out = stack::push_slot();
    if (type == type_id::binary)
        value::set_integer(out, *unit_address(series, index));
    else
        value::set_char(out, string::get_char(unit_address(series, index), unit));
    return out;
}

// A uniform draw from 1 to k (k > 0, at most a series length).
uint32_t draw(uint32_t k, bool secure) {
    // k fits in int32 because it is a series length.
    return static_cast<uint32_t>(zep::random::int_range(static_cast<int32_t>(k), secure));
}

bool is_owned_field(const Cell* field) {
    // Any word type matches when its symbol resolves to the same symbol as `owned`.
    return word::is_any_word_type(cell_type(field)) &&
           symbol::resolve(value::word_symbol(field)) ==
               symbol::resolve(words::symbol_of(words::symbol::owned));
}

[[noreturn]] void fire_index_out_of_range(int32_t n) {
    Cell index;
    value::set_integer(&index, n);
    error::fire(error::Category::script, "out-of-range", &index);
}

} // namespace

Cell* pick(Cell* series, int32_t n, const Cell*) {
    int64_t i = element_index(series, n);
    // Unlike poke, a position outside the series is not an error here.
    if (i < 0) return &none_value;
    return element_value(series, i);
}

Cell* poke(Cell* series, int32_t n, Cell* value, const Cell*) {
    int64_t i = element_index(series, n);
    // poke raises out-of-range where pick would answer none.
    if (i < 0) fire_index_out_of_range(n);
    uint8_t type = cell_type(series);
    uint8_t value_type = cell_type(value);
    // Every check comes before the owner hears of the change.
    bool block_like = is_block_type(type);
    if (type == type_id::binary) {
        if (value_type != type_id::char_ && value_type != type_id::integer)
            error::fire(error::Category::script, "invalid-arg", value);
        // A binary! unit holds one byte, so values above 255 are rejected before anything changes.
        if (value->data2 > 255) error::fire(error::Category::script, "out-of-range", value);
    } else if (type == type_id::vector) {
        // Integers go into float! and percent! elements too.
        bool accepted = value_type == series->data3 ||
                        (value_type == type_id::integer &&
                         (series->data3 == type_id::float_ || series->data3 == type_id::percent));
        if (!accepted || !vector_set_value)
            error::fire(error::Category::script, "invalid-arg", value);
    } else if (!block_like && value_type != type_id::char_) {
        error::fire(error::Category::script, "invalid-arg", value);
    }
    // The value and the series are copied side by side so one root of count 2 covers both.
    Cell kept[2] = {*value, *series};
    Cell& stored = kept[0];
    Cell& subject = kept[1];
    // The owner's handler and a hash!'s index may collect, and node
    // compaction renumbers what the copies name: they are rooted then.
    bool watched = has_owner(&subject);
    // Rooted only when something may collect: an owner's handler or a hash! index update.
    gc::RootIf keep(watched || type == type_id::hash, kept, 2);
    auto index = static_cast<int32_t>(i);
    bool owned = watched && notify_owner(&subject, "poke", &stored, index, 1);
    // The owner's handler may have shrunk the series below the index.
    if (owned && element_index(&subject, n) != i) fire_index_out_of_range(n);
    if (block_like) {
        Cell* cell = reinterpret_cast<Cell*>(unit_address(&subject, i));
        Ref table = type == type_id::hash ? subject.data3 : 0;
        // The old cell's entry is dropped before the overwrite and the new cell entered after, so
        // the table keys on the stored value.
        if (table) hash::remove_index(table, index);
        *cell = stored;
        if (table) hash::put(table, cell, nullptr);
    } else if (type == type_id::binary) {
        *unit_address(&subject, i) = static_cast<unsigned char>(stored.data2);
    } else if (type == type_id::vector) {
        vector_set_value(unit_address(&subject, i), &stored, unit_of(&subject), subject.data3);
    } else {
        string::poke_char_at(node_buffer(subject.data2), static_cast<uint32_t>(i), stored.data2);
    }
    if (owned) notify(&subject, "poked", &stored, index, 1);
    *series = stored;
    return series;
}

Cell* random(Cell* value, bool seed, bool secure, bool only) {
    Cell subject = *value;
    int32_t h = clamped_head(&subject);
    // /seed hashes the bytes from the clamped head to the tail with murmur3 and seeds the
    // generator; the series is left unchanged and unset is answered.
    if (seed) {
        SeriesBuffer* b = node_buffer(subject.data2);
        uint32_t unit = buffer_unit(b);
        unsigned char* from = buffer_head(b) + uint64_t{static_cast<uint32_t>(h)} * unit;
        auto bytes = static_cast<uint32_t>(buffer_tail(b) - from);
        zep::random::seed(hash::murmur3(from, bytes));
        value::set_unset(value);
        return value;
    }
    int32_t count = length(&subject, false);
    // Rooted while the owner's handler may collect and move its node.
    bool watched = has_owner(&subject);
    gc::RootIf keep(watched, &subject);
    bool owned = watched && notify_owner(&subject, "random", nullptr, h, count);
    if (owned) {
        // The owner's handler may have changed the series: shuffle what is
        // there now.
        h = clamped_head(&subject);
        count = length(&subject, false);
    }
    if (only) {
        if (count <= 0) {
            value::set_none(value);
        } else {
            // element_value may push onto the argument stack; the element is copied out and the
            // stack top restored.
            Cell* top = stack::arguments.top;
            Cell element =
                *element_value(&subject, h + draw(static_cast<uint32_t>(count), secure) - 1);
            stack::arguments.top = top;
            *value = element;
        }
    } else {
        uint32_t unit = unit_of(&subject);
        // 16 bytes holds the widest unit, a cell.
        unsigned char record[16];
        // Each step swaps the unit at `at` with one drawn from the k units still unshuffled, from
        // `at` onward; j of 1 keeps it in place. With count 3 the draws range over 3, 2, then 1.
        for (int32_t k = count, at = h; k >= 1; --k, ++at) {
            uint32_t j = draw(static_cast<uint32_t>(k), secure);
            if (j == 1) continue;
            unsigned char* a = unit_address(&subject, at);
            unsigned char* b = unit_address(&subject, at + j - 1);
            // The swap moves raw units, so it works for text, bytes, vector elements and cells
            // alike.
            std::memcpy(record, a, unit);
            std::memcpy(a, b, unit);
            std::memcpy(b, record, unit);
        }
    }
    if (owned) notify(&subject, "randomized", nullptr, h, count);
    return value;
}

Cell* reflect(Cell* value, const Cell* field) {
    // Only the `owned` field is supported; any other raises internal not-done.
    if (!is_owned_field(field)) error::fire(error::Category::internal, "not-done");
    const Cell* owner = ownership::owner_of(value->data2);
    if (owner)
        *value = *owner;
    else
        value::set_none(value);
    return value;
}

Cell* modify(Cell* series, const Cell* field, Cell* value, bool) {
    Cell result = *value;
    if (is_owned_field(field)) {
        if (cell_type(&result) == type_id::none) {
            // Setting the field to none detaches the owner.
            ownership::unbind(series);
        } else if (cell_type(&result) == type_id::block && length(&result, false) >= 2) {
            const Cell* cells =
                reinterpret_cast<const Cell*>(unit_address(&result, clamped_head(&result)));
            Cell owner = cells[0];
            Cell word = cells[1];
            if (cell_type(&owner) == type_id::object && word::is_any_word_type(cell_type(&word)))
                ownership::bind(series, &owner, &word);
        }
    }
    *series = result;
    return series;
}

} // namespace zep::series
