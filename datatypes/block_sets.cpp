// The set operations on blocks and hash!es: unique, union, intersect,
// exclude and difference. Records of /skip cells are keyed by their first
// cell; the first occurrence of a key wins. The result is always a new
// series: the arguments are only read.
//
// The records to keep are chosen first, with sets of key cells local to
// the operation; nothing allocates meanwhile, so the sets may point into
// the arguments' buffers. The result is then made at its final size and
// filled, and a hash! result gets its index in one pass at the end.
#include <algorithm>
#include <vector>

#include "datatypes/block.h"
#include "datatypes/block_internal.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "runtime/base/error_exit.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::block {

namespace {

using detail::cells_of;

// A series to read: its (clamped) head and its tail.
struct Input {
    Cell value;
    int32_t head;
    int32_t tail;
};

Input input_of(const Cell* value) {
    return {*value, series::clamped_head(value), series::total_length(value)};
}

// The records of an input hold this many cells, the last one maybe fewer.
int64_t record_count(const Input& in, int32_t size) {
    return in.tail > in.head ? (int64_t{in.tail} - in.head + size - 1) / size : 0;
}

// Calls visit(at) with the index of each record's first cell. The step is
// the caller's /skip size, which may be near the integer limit: the next
// record's index is computed without overflow.
template <class Visit> void each_record(const Input& in, int32_t size, Visit visit) {
    for (int32_t at = in.head; at < in.tail; at = size < in.tail - at ? at + size : in.tail)
        visit(at);
}

// Key cells of one or two inputs, matched as the hash tables match keys
// under one comparison code (open addressing, linear probing, sized for
// every key at the start). A slot holds a key's hash and its item index,
// plus one, negated for the second input. The inputs' cells are found
// through pointers into their buffers: the set lives only while nothing
// allocates.
class KeySet {
  public:
    KeySet(int64_t keys, int code, const Cell* first, const Cell* second = nullptr)
        : code_(code), cells_{first, second} {
        uint64_t n = 16;
        while (n < static_cast<uint64_t>(keys) * 2) n <<= 1;
        slots_.assign(n, Slot{});
        mask_ = n - 1;
    }

    // Adds the item of input 0 or 1 unless a matching key is there; true
    // when added.
    bool insert(int input, int32_t item) {
        return find_or_add(cells_[input] + item, input ? -(item + 1) : item + 1);
    }
    bool contains(const Cell* key) { return !find_or_add(key, 0); }

  private:
    struct Slot {
        uint32_t hash = 0;
        int32_t entry = 0; // 0: empty
    };

    const Cell* key_of(int32_t entry) const {
        return entry > 0 ? cells_[0] + (entry - 1) : cells_[1] + (-entry - 1);
    }

    // True when the key was absent (and, with an entry, is now present).
    bool find_or_add(const Cell* key, int32_t entry) {
        uint32_t h = hash::value_hash(key, false);
        for (uint64_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.entry == 0) {
                if (entry != 0) slot = {h, entry};
                return true;
            }
            if (slot.hash == h && hash::keys_match(key_of(slot.entry), key, code_)) return false;
        }
    }

    std::vector<Slot> slots_;
    uint64_t mask_ = 0;
    int code_;
    const Cell* cells_[2];
};

// A set of the input's record keys.
void add_keys(KeySet& keys, const Input& in, int32_t size) {
    each_record(in, size, [&](int32_t at) { keys.insert(0, at); });
}

// Adds to `kept` the records of input `which` that `keep` accepts and whose
// key `seen` does not hold yet.
template <class Keep>
void choose(std::vector<int32_t>& kept, KeySet& seen, int which, const Input& from, int32_t size,
            Keep keep) {
    const Cell* cells = cells_of(&from.value);
    each_record(from, size, [&](int32_t at) {
        if (keep(cells + at) && seen.insert(which, at)) kept.push_back(at);
    });
}

} // namespace

Cell* set_operation(bool case_, const Cell* skip, int op) {
    int32_t size = 1;
    if (series::is_given(skip)) {
        if (cell_type(skip) != type_id::integer || value::integer_of(skip) < 1)
            series::fire_refine("skip", skip);
        size = value::integer_of(skip);
    }
    Cell* base = stack::base();
    bool two = op != set_op::unique;
    Input first = input_of(base);
    Input second = two ? input_of(base + 1) : Input{};
    int code = case_ ? compare_code::strict_equal : compare_code::equal;
    bool to_hash = cell_type(&first.value) == type_id::hash ||
                   (two && cell_type(&second.value) == type_id::hash);

    // The records kept from each input, by the index of their first cell.
    std::vector<int32_t> kept[2];
    {
        int64_t records1 = record_count(first, size);
        int64_t records2 = two ? record_count(second, size) : 0;
        bool both = op == set_op::union_ || op == set_op::difference;
        const Cell* cells1 = cells_of(&first.value);
        const Cell* cells2 = two ? cells_of(&second.value) : nullptr;
        KeySet seen(both ? records1 + records2 : records1, code, cells1, cells2);
        auto all = [](const Cell*) { return true; };
        switch (op) {
        case set_op::unique:
        case set_op::union_:
            choose(kept[0], seen, 0, first, size, all);
            if (op == set_op::union_) choose(kept[1], seen, 1, second, size, all);
            break;
        case set_op::intersect:
        case set_op::exclude: {
            KeySet others(records2, code, cells2);
            add_keys(others, second, size);
            bool wanted = op == set_op::intersect;
            choose(kept[0], seen, 0, first, size,
                   [&](const Cell* key) { return others.contains(key) == wanted; });
            break;
        }
        case set_op::difference: {
            KeySet keys1(records1, code, cells1);
            KeySet keys2(records2, code, cells2);
            add_keys(keys1, first, size);
            add_keys(keys2, second, size);
            choose(kept[0], seen, 0, first, size,
                   [&](const Cell* key) { return !keys2.contains(key); });
            choose(kept[1], seen, 1, second, size,
                   [&](const Cell* key) { return !keys1.contains(key); });
            break;
        }
        default:
            runtime::error_exit(101, 0);
        }
    }

    const Input* sources[2] = {&first, &second};
    int64_t length = 0;
    for (int k = 0; k < 2; ++k) {
        for (int32_t at : kept[k]) length += std::min(size, sources[k]->tail - at);
    }
    if (uint64_t(length) * sizeof(Cell) > memory::max_size_for(sizeof(Cell)))
        error::fire(error::Category::internal, "no-memory");
    // Making the result may collect: the inputs are read again after it,
    // through cells the collector keeps current.
    gc::Root keep_first(&first.value);
    gc::Root keep_second(&second.value);
    Cell* result = push_new(static_cast<int32_t>(length));
    auto* out = reinterpret_cast<Cell*>(series::alloc_tail_bytes(
        node_buffer(result->data2), static_cast<uint32_t>(length * sizeof(Cell))));
    for (int k = 0; k < 2; ++k) {
        if (kept[k].empty()) continue; // unique has no second input
        const Cell* cells = cells_of(&sources[k]->value);
        for (int32_t at : kept[k]) {
            int32_t n = std::min(size, sources[k]->tail - at);
            std::copy(cells + at, cells + at + n, out);
            out += n;
        }
    }
    if (to_hash) {
        // Every item of a hash! is indexed, not only the record keys. The
        // table's node number is taken after making it, and the result is
        // read again from its stack cell.
        Ref table = hash::make_table(static_cast<uint32_t>(length), result, hash::kind::hash, 0);
        value::set_type(result, type_id::hash);
        result->data3 = table;
    }
    Cell made = *result;
    stack::pop(1);
    *base = made;
    return base;
}

} // namespace zep::block
