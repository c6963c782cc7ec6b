// The encoder: values to records, written depth first. Series are written
// once; a later holder of the same series gets a reference path to the first
// (the walk the decoder follows: cell indexes in block-like values, field
// indexes in objects and errors). Series written inside a function's spec
// or body, a native's spec or an op are not offered for sharing: the decoder
// cannot reach them by a path (a function's body is copied when the
// function is made).
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "datatypes/context.h"
#include "datatypes/error_value.h"
#include "datatypes/function.h"
#include "datatypes/image.h"
#include "datatypes/money.h"
#include "datatypes/native.h"
#include "datatypes/object.h"
#include "datatypes/op.h"
#include "datatypes/routine.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "runtime/base/limits.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/bytes/lz.h"
#include "services/zepbin/zepbin.h"
#include "services/zepbin/zepbin_common.h"
#include "services/zepbin/zepbin_io.h"

namespace zep::zepbin {

namespace {

[[noreturn]] void refuse_type(uint8_t type) {
    Cell named;
    value::set_datatype(&named, type);
    Cell* held = stack::push_slot();
    *held = named;
    error::fire(error::Category::access, "no-codec", held);
}

class Encoder {
  public:
    Encoder(std::vector<uint8_t>& records, bool compact, bool boot)
        : records_(records), w_(records, compact), boot_(boot) {}

    // Objects that only a word's binding reaches are written in full, into
    // the block at `path` (empty when the encoding starts), rather than as
    // their words alone.
    void write_owners_into(std::vector<uint32_t> path) { owners_path_ = std::move(path); }

    // The payload block (see encode_snapshot) as root record 0.
    void snapshot(const Cell& block) {
        Ref node = value::series_node(&block);
        payload_ = true;
        path_.assign(1, 0);
        w_.lead_byte(type_id::block, false);
        w_.varint(4);
        child(buffer_cells(node)[0], 0);
        child(buffer_cells(node)[1], 1);
        Cell pairs = buffer_cells(node)[2];
        Ref pairs_node = value::series_node(&pairs);
        uint32_t count = buffer_cell_count(pairs_node) / 2;
        w_.lead_byte(type_id::block, false);
        size_t mark = records_.size();
        path_.push_back(2);
        uint32_t at = 0; // the next cell of the decoded block
        for (uint32_t k = 0; k < count; ++k) {
            Cell word = buffer_cells(pairs_node)[2 * k];
            Cell item = buffer_cells(pairs_node)[2 * k + 1];
            if (cell_type(&word) != type_id::set_word ||
                value::word_context(&word) != context::global)
                error::fire(error::Category::internal, "not-done");
            // An object that only the function's words reach is written
            // before it, through one of those words: the function then
            // makes nothing of its own and can be left unread at start.
            if (cell_type(&item) == type_id::function || cell_type(&item) == type_id::object) {
                for (const Cell& bound : words_of_unwritten_objects(item)) {
                    if (contexts_.count(value::word_context(&bound))) continue;
                    child(bound, at++);
                }
            }
            // The payload's assignments keep the value after its word, where
            // later holders reach it.
            w_.byte(lead::assign);
            child(word, at++);
            child(item, at++);
        }
        path_.pop_back();
        // The block's count, now known, goes before its records.
        std::vector<uint8_t> written(records_.begin() + static_cast<std::ptrdiff_t>(mark),
                                     records_.end());
        records_.resize(mark);
        w_.varint(at - count);
        records_.insert(records_.end(), written.begin(), written.end());
        child(buffer_cells(node)[3], 3);
    }

    // A word bound to each object not written yet that the words of the
    // function (or of the functions of the object and its inner objects)
    // are bound to, in the order first met; the value's own objects aside.
    std::vector<Cell> words_of_unwritten_objects(const Cell& value) {
        std::vector<Cell> found;
        std::unordered_map<Ref, bool> seen, walked, inside;
        auto walk = [&](auto& self, Ref node) -> void {
            if (!walked.emplace(node, true).second) return;
            uint32_t n = buffer_cell_count(node);
            for (uint32_t i = 0; i < n; ++i) {
                Cell c = buffer_cells(node)[i];
                uint8_t t = cell_type(&c);
                if (type_set::is_block_like(t)) {
                    self(self, value::series_node(&c));
                } else if (word::is_any_word_type(t)) {
                    Ref context = value::word_context(&c);
                    if (context == 0 || context == context::global || contexts_.count(context) ||
                        !context::values(context) ||
                        cell_type(context::owner(context)) != type_id::object)
                        continue;
                    if (seen.emplace(context, true).second) found.push_back(c);
                }
            }
        };
        auto function = [&](const Cell& f) {
            walk(walk, function::spec_of(&f));
            Cell body = *function::body_cell(&f);
            if (cell_type(&body) == type_id::block) walk(walk, value::series_node(&body));
        };
        auto object = [&](auto& self, Ref context) -> void {
            if (contexts_.count(context) || !inside.emplace(context, true).second) return;
            uint32_t count = context::word_count(context);
            for (uint32_t i = 0; i < count; ++i) {
                Cell item = context::values(context)[i];
                if (cell_type(&item) == type_id::function) function(item);
                if (cell_type(&item) == type_id::object) self(self, item.data1);
            }
        };
        if (cell_type(&value) == type_id::function) {
            function(value);
        } else {
            object(object, value.data1);
        }
        std::erase_if(found, [&](const Cell& c) { return inside.count(value::word_context(&c)); });
        return found;
    }

    // One root record at target index `index`.
    void root(const Cell* value, uint32_t index) {
        path_.assign(1, index);
        value_(*value);
    }

    // The symbol table fields (count, names size, offsets, names) written
    // through `w`.
    void write_symbols(Writer& w) const {
        w.varint(static_cast<uint32_t>(offsets_.size()));
        w.varint(static_cast<uint32_t>(names_.size()));
        for (uint32_t o : offsets_) w.u32(o);
        w.bytes(reinterpret_cast<const uint8_t*>(names_.data()), names_.size());
    }
    bool has_symbols() const { return !offsets_.empty(); }

  private:
    uint32_t symbol_index(uint32_t id) {
        auto found = symbols_.find(id);
        if (found != symbols_.end()) return found->second;
        // Names end at a zero byte in the table and the decoder reads only
        // non-empty valid UTF-8: a name that would load back cut short or not
        // at all (the empty issue's) is refused here instead.
        const char* text = symbol::utf8_text(id);
        uint32_t length = symbol::utf8_length(id);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text);
        if (length == 0) error::fire_named(error::Category::script, "invalid-chars");
        for (uint32_t i = 0; i < length;) {
            auto c = unicode::decode_utf8_checked(bytes + i, length - i);
            if (bytes[i] == 0 || c.status != unicode::Utf8Char::ok)
                error::fire_named(error::Category::script, "invalid-chars");
            i += c.length;
        }
        uint32_t index = static_cast<uint32_t>(offsets_.size());
        offsets_.push_back(static_cast<uint32_t>(names_.size()));
        names_.append(text, length);
        names_.push_back('\0');
        symbols_.emplace(id, index);
        return index;
    }

    // A series written before: the prefix and the path to its first holder.
    bool write_shared(Ref node, uint8_t type, bool with_head, int32_t head) {
        auto found = first_.find(node);
        if (found == first_.end()) {
            if (!hidden_) first_.emplace(node, path_);
            return false;
        }
        w_.byte(lead::shared);
        w_.lead_byte(type, with_head && head > 0);
        if (with_head && head > 0) w_.varint(static_cast<uint32_t>(head));
        w_.path(found->second);
        ++paths_written_;
        return true;
    }

    // A child at index i of the value being written.
    void child(const Cell& v, uint32_t i) {
        path_.push_back(i);
        value_(v);
        path_.pop_back();
    }

    void value_(Cell v) {
        if (++depth_ > static_cast<int>(max_nesting))
            error::fire(error::Category::internal, "too-deep");
        uint8_t type = cell_type(&v);
        if (v.header & cell_flag_new_line) w_.byte(lead::new_line);
        switch (type) {
        case type_id::datatype:
            w_.lead_byte(type, false);
            w_.varint(v.data1);
            break;
        case type_id::unset:
        case type_id::none:
            w_.lead_byte(type, false);
            break;
        case type_id::logic:
            w_.byte(v.data1 ? lead::logic_true : lead::logic_false);
            break;
        case type_id::char_:
            w_.lead_byte(type, false);
            w_.varint(v.data2);
            break;
        case type_id::integer: {
            int32_t n = value::integer_of(&v);
            if (n >= 0 && n < 64) {
                w_.byte(static_cast<uint8_t>(lead::small_integer | n));
            } else {
                w_.lead_byte(type, false);
                w_.zigzag(n);
            }
            break;
        }
        case type_id::float_:
        case type_id::percent:
        case type_id::time:
            number(type, value::double_of(&v));
            break;
        case type_id::pair:
            w_.lead_byte(type, false);
            w_.zigzag(static_cast<int32_t>(v.data2));
            w_.zigzag(static_cast<int32_t>(v.data3));
            break;
        case type_id::tuple: {
            uint32_t n = tuple::length_of(&v);
            w_.lead_byte(type, n != 3);
            if (n != 3) w_.byte(static_cast<uint8_t>(n));
            const uint8_t* b = tuple::bytes_of(&v);
            for (uint32_t i = 0; i < n; ++i) w_.byte(b[i]);
            break;
        }
        case type_id::typeset: {
            uint8_t bytes[12];
            std::memcpy(bytes, &v.data1, 12);
            uint8_t n = 12;
            while (n > 0 && bytes[n - 1] == 0) --n;
            w_.lead_byte(type, false);
            w_.byte(n);
            for (uint8_t i = 0; i < n; ++i) w_.byte(bytes[i]);
            break;
        }
        case type_id::date:
            w_.lead_byte(type, (v.data1 & 0x10000) != 0);
            w_.u32(v.data1);
            if (v.data1 & 0x10000) w_.f64(value::double_of(&v));
            break;
        case type_id::money: {
            w_.lead_byte(type, (v.header & (1u << 14)) != 0);
            uint8_t bytes[12];
            std::memcpy(bytes, &v.data1, 12);
            w_.byte(bytes[0]);
            for (int i = 1; i < 12; ++i) w_.byte(bytes[i]);
            break;
        }
        case type_id::point2d:
            w_.lead_byte(type, false);
            w_.u32(v.data1);
            w_.u32(v.data2);
            break;
        case type_id::point3d:
            w_.lead_byte(type, false);
            w_.u32(v.data1);
            w_.u32(v.data2);
            w_.u32(v.data3);
            break;
        case type_id::issue:
            w_.lead_byte(type, false);
            w_.varint(symbol_index(value::word_symbol(&v)));
            break;
        case type_id::binary:
        case type_id::bitset:
            bytes(v, type);
            break;
        case type_id::vector:
            vector_record(v);
            break;
        case type_id::image:
            image_record(v);
            break;
        case type_id::map:
            map(v);
            break;
        case type_id::native:
        case type_id::action:
            native(v, type);
            break;
        case type_id::op: {
            w_.lead_byte(type, false);
            Cell wrapped = op::unwrap(&v);
            ++hidden_; // an op's steps lead to its function's parts, not to it
            child(wrapped, 0);
            --hidden_;
            break;
        }
        case type_id::function:
            function(v);
            break;
        case type_id::routine:
            if (!payload_) refuse_type(type);
            routine_(v);
            break;
        case type_id::object:
            object(v);
            break;
        case type_id::error:
            error(v);
            break;
        default:
            if (is_block_record(type)) {
                block(v, type);
            } else if (is_text_record(type)) {
                text(v, type);
            } else if (is_word_record(type)) {
                word(v, type);
            } else {
                refuse_type(type);
            }
        }
        --depth_;
    }

    void number(uint8_t type, double d) {
        double whole = type == type_id::percent ? d * 100.0 : d;
        bool exact = std::isfinite(whole) && whole == std::trunc(whole) && whole >= -2147483648.0 &&
                     whole <= 2147483647.0 && !(whole == 0 && std::signbit(d));
        if (exact) {
            int32_t n = static_cast<int32_t>(whole);
            double back = type == type_id::percent ? n / 100.0 : n;
            exact = back == d;
            if (exact) {
                w_.lead_byte(type, true);
                w_.zigzag(n);
                return;
            }
        }
        w_.lead_byte(type, false);
        w_.f64(d);
    }

    static int32_t clamped_head(const Cell& v, uint32_t count) {
        int32_t head = value::series_head(&v);
        if (head < 0) return 0;
        return static_cast<uint32_t>(head) > count ? static_cast<int32_t>(count) : head;
    }

    void block(const Cell& v, uint8_t type) {
        Ref node = value::series_node(&v);
        uint32_t count = buffer_cell_count(node);
        int32_t head = clamped_head(v, count);
        if (write_shared(node, type, true, head)) return;
        w_.lead_byte(type, head > 0);
        if (head > 0) w_.varint(static_cast<uint32_t>(head));
        w_.varint(count);
        for (uint32_t i = 0; i < count && i < buffer_cell_count(node); ++i) {
            Cell item = buffer_cells(node)[i];
            child(item, i);
        }
    }

    void text(const Cell& v, uint8_t type) {
        Ref node = value::series_node(&v);
        SeriesBuffer* b = node_buffer(node);
        uint32_t unit = buffer_unit(b);
        uint32_t count = (b->tail - b->head) / unit;
        int32_t head = clamped_head(v, count);
        if (write_shared(node, type, true, head)) return;
        w_.lead_byte(type, head > 0);
        if (head > 0) w_.varint(static_cast<uint32_t>(head));
        uint32_t shift = unit == 1 ? 0 : unit == 2 ? 1 : 2;
        w_.varint(count << 2 | shift);
        b = node_buffer(node);
        w_.bytes(buffer_head(b), static_cast<size_t>(count) * unit);
    }

    void bytes(const Cell& v, uint8_t type) {
        Ref node = value::series_node(&v);
        SeriesBuffer* b = node_buffer(node);
        uint32_t count = b->tail - b->head;
        bool binary = type == type_id::binary;
        int32_t head = binary ? clamped_head(v, count) : 0;
        if (write_shared(node, type, binary, head)) return;
        bool ext = binary ? head > 0 : (b->flags & 0x80000) != 0; // the complement flag
        w_.lead_byte(type, ext);
        if (binary && head > 0) w_.varint(static_cast<uint32_t>(head));
        w_.varint(count);
        b = node_buffer(node);
        w_.bytes(buffer_head(b), count);
    }

    void vector_record(const Cell& v) {
        Ref node = value::series_node(&v);
        SeriesBuffer* b = node_buffer(node);
        uint32_t unit = buffer_unit(b);
        uint32_t count = (b->tail - b->head) / unit;
        int32_t head = clamped_head(v, count);
        if (write_shared(node, type_id::vector, true, head)) return;
        w_.lead_byte(type_id::vector, head > 0);
        if (head > 0) w_.varint(static_cast<uint32_t>(head));
        uint32_t size_log = unit == 1 ? 0 : unit == 2 ? 1 : unit == 4 ? 2 : 3;
        w_.byte(static_cast<uint8_t>(v.data3 << 2 | size_log));
        w_.varint(count);
        b = node_buffer(node);
        w_.bytes(buffer_head(b), static_cast<size_t>(count) * unit);
    }

    void image_record(const Cell& v) {
        Ref node = value::series_node(&v);
        const image_codec::Bitmap* bitmap = image::bitmap_of(&v);
        auto total = static_cast<uint32_t>(image_codec::pixel_count(bitmap));
        int32_t head = clamped_head(v, total);
        if (write_shared(node, type_id::image, true, head)) return;
        w_.lead_byte(type_id::image, head > 0);
        if (head > 0) w_.varint(static_cast<uint32_t>(head));
        w_.varint(bitmap->width);
        w_.varint(bitmap->height);
        // Each pixel as its ARGB word, least significant byte first.
        std::vector<uint8_t> bytes(static_cast<size_t>(total) * 4);
        for (uint32_t i = 0; i < total; ++i) {
            uint32_t p = bitmap->pixels[i];
            for (int b = 0; b < 4; ++b)
                bytes[size_t{i} * 4 + b] = static_cast<uint8_t>(p >> (8 * b));
        }
        w_.bytes(bytes.data(), bytes.size());
    }

    void map(const Cell& v) {
        Ref node = value::series_node(&v);
        if (write_shared(node, type_id::map, false, 0)) return;
        uint32_t total = buffer_cell_count(node);
        uint32_t live = 0;
        for (uint32_t i = 0; i + 1 < total; i += 2)
            if (buffer_cells(node)[i + 1].header != 0) live += 2;
        w_.lead_byte(type_id::map, false);
        w_.varint(live);
        uint32_t written = 0;
        for (uint32_t i = 0; i + 1 < total && i + 1 < buffer_cell_count(node); i += 2) {
            if (buffer_cells(node)[i + 1].header == 0) continue;
            Cell key = buffer_cells(node)[i];
            child(key, written++);
            Cell item = buffer_cells(node)[i + 1];
            child(item, written++);
        }
    }

    void native(const Cell& v, uint8_t type) {
        // A native or action met again (an op's, an alias's) is a reference
        // to the first, whose spec it shares (a block holding that spec is
        // another matter: natives have their own table).
        Ref spec_node = function::spec_of(&v);
        auto found = natives_first_.find(spec_node);
        if (found != natives_first_.end() && found->second.first == type) {
            w_.byte(lead::shared);
            w_.lead_byte(type, false);
            w_.path(found->second.second);
            ++paths_written_;
            return;
        }
        if (!hidden_ && found == natives_first_.end())
            natives_first_.emplace(spec_node, std::make_pair(type, path_));
        w_.lead_byte(type, false);
        w_.varint(static_cast<uint32_t>(native::index_of(&v)));
        Cell spec;
        value::set_series(&spec, type_id::block, function::spec_of(&v));
        size_t mark = records_.size();
        uint32_t ordinals = next_ordinal_, paths = paths_written_;
        ++hidden_;
        child(spec, 0);
        --hidden_;
        // In the library payload, a spec that needs nothing decoded after it
        // goes in the deferred form, which start-up leaves unread until the
        // native is first needed.
        if (payload_ && w_.compact() && next_ordinal_ == ordinals && paths_written_ == paths)
            defer_from(mark, deferred_function);
    }

    // Turns what was written from mark on into a deferred form: the lead
    // byte, a routine's arity when given, the byte length, then the records
    // as written.
    void defer_from(size_t mark, uint8_t form, std::optional<uint32_t> arity = std::nullopt) {
        std::vector<uint8_t> prefix;
        Writer head(prefix, true);
        head.byte(form);
        if (arity) head.varint(*arity);
        head.varint(static_cast<uint32_t>(records_.size() - mark));
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(mark), prefix.begin(),
                        prefix.end());
    }

    // The context record: flags, the words, and the values unless they live
    // on the stack.
    void context_record(Ref context, bool with_values) {
        w_.lead_byte(type_id::context, false);
        uint32_t count = context::word_count(context);
        w_.varint(with_values ? 0x10 : 0x04);
        w_.varint(count);
        for (uint32_t i = 0; i < count; ++i)
            w_.varint(symbol_index(
                value::word_symbol(context::word_at(context, static_cast<int32_t>(i)))));
        if (!with_values) return;
        for (uint32_t i = 0; i < count; ++i) {
            Cell item = context::values(context)[i];
            child(item, i);
        }
    }

    void function(const Cell& v) {
        if (write_shared(function::more_of(&v), type_id::function, false, 0)) return;
        Ref context = function::context_of(&v);
        w_.lead_byte(type_id::function, false);
        // The payload also carries whether the library made the function.
        uint32_t kept = function::flag::attributes | (payload_ ? function::flag::library : 0u);
        w_.varint(v.header & kept);
        Cell second = *function::more_cell(&v, function::more::second);
        w_.zigzag(cell_type(&second) == type_id::integer ? value::integer_of(&second) : -1);
        ++hidden_;
        in_progress_.emplace(context, true);
        context_record(context, false);
        size_t spec_mark = records_.size();
        uint32_t ordinals = next_ordinal_, paths = paths_written_;
        Cell spec;
        value::set_series(&spec, type_id::block, function::spec_of(&v));
        child(spec, 0);
        bool spec_deferrable = next_ordinal_ == ordinals && paths_written_ == paths;
        in_progress_.erase(context);
        contexts_.insert_or_assign(context,
                                   next_ordinal_++); // a copy written again takes its words
        Cell body = *function::body_cell(&v);
        if (cell_type(&body) != type_id::block) value::set_none(&body);
        body_record(body, spec_deferrable ? spec_mark : no_mark);
        --hidden_;
    }

    static constexpr size_t no_mark = ~size_t{0};

    // A function's body; in the library payload, one that needs nothing
    // decoded after it and makes no context of its own is written in a
    // deferred form (lead byte, length, records), which start-up leaves
    // unread until the function is first needed: with the spec written
    // from spec_mark when that spec needs nothing either (the whole
    // function's form), else alone.
    void body_record(const Cell& body, size_t spec_mark) {
        size_t mark = records_.size();
        uint32_t ordinals = next_ordinal_, paths = paths_written_;
        child(body, 1);
        bool deferrable = payload_ && w_.compact() && cell_type(&body) == type_id::block &&
                          value::series_head(&body) == 0 && next_ordinal_ == ordinals &&
                          paths_written_ == paths;
        if (!deferrable) return;
        if (spec_mark != no_mark) mark = spec_mark;
        defer_from(mark, spec_mark != no_mark ? deferred_function : deferred_body);
    }

    void object(const Cell& v) {
        Ref context = v.data1;
        if (write_shared(context, type_id::object, false, 0)) return;
        bool handlers = v.data3 != 0;
        w_.lead_byte(type_id::object, handlers);
        w_.zigzag(static_cast<int32_t>(v.data2));
        if (handlers) {
            for (int i = 0; i < 2; ++i) {
                uint32_t d = node_cells(v.data3)[i].data1;
                w_.zigzag(d >= object::no_handler ? -1 : static_cast<int32_t>(d >> 16));
            }
        }
        contexts_.insert_or_assign(context, next_ordinal_++);
        context_record(context, true);
    }

    void error(const Cell& v) {
        Ref context = v.data1;
        if (write_shared(context, type_id::error, false, 0)) return;
        Cell code = *error::field_of(&v, error::field::code);
        if (cell_type(&code) != type_id::integer || value::integer_of(&code) < 0)
            refuse_type(type_id::error);
        w_.lead_byte(type_id::error, false);
        w_.varint(static_cast<uint32_t>(value::integer_of(&code)));
        contexts_.insert_or_assign(context, next_ordinal_++);
        for (uint32_t i = 0; i < 6; ++i) {
            Cell item = *error::field_of(&v, error::field::arg1 + i);
            child(item, i);
        }
    }

    void word(const Cell& v, uint8_t type) {
        Ref context = value::word_context(&v);
        uint32_t symbol = symbol_index(value::word_symbol(&v));
        if (boot_) {
            if (context != context::global) error::fire(error::Category::internal, "not-done");
            w_.lead_byte(type, false);
            w_.varint(symbol);
            return;
        }
        if (payload_) {
            // Global words are the common case: written without ext.
            if (context == context::global) {
                w_.lead_byte(type, false);
                w_.varint(symbol);
                return;
            }
            if (context == 0 || in_progress_.count(context)) {
                w_.lead_byte(type, true);
                w_.varint(symbol);
                w_.zigzag(-1);
                w_.varint(binding::unbound);
                return;
            }
        }
        if (context == 0 || in_progress_.count(context)) {
            w_.lead_byte(type, false);
            w_.varint(symbol);
            return;
        }
        w_.lead_byte(type, true);
        w_.varint(symbol);
        w_.zigzag(value::word_index(&v));
        if (context == context::global) {
            w_.varint(binding::global);
        } else if (auto found = contexts_.find(context); found != contexts_.end()) {
            w_.varint(binding::known);
            w_.varint(found->second);
        } else if (!owners_path_.empty() && context::values(context) &&
                   cell_type(context::owner(context)) == type_id::object) {
            owner(context);
        } else {
            // A context the value does not hold: its words only, so that the
            // word keeps a binding whose values are not available.
            w_.varint(binding::inline_);
            context_record(context, false);
            contexts_.emplace(context, next_ordinal_++);
        }
    }

    // A routine, in the library payload only: the name its code is
    // registered under, the second value and the spec; ext marks a routine
    // that takes its arguments as cells.
    void routine_(const Cell& v) {
        if (write_shared(function::more_of(&v), type_id::routine, false, 0)) return;
        Cell code = *function::more_cell(&v, function::more::code);
        Cell body = *function::body_cell(&v);
        Cell second = *function::more_cell(&v, function::more::second);
        const char* name = cell_type(&code) == type_id::integer
                               ? routine::code_name(value::integer_of(&code))
                               : nullptr;
        if (!name || cell_type(&body) == type_id::block) refuse_type(type_id::routine);
        w_.lead_byte(type_id::routine, (v.header & routine::cell_arguments) != 0);
        w_.varint(symbol_index(symbol::make(name)));
        w_.zigzag(cell_type(&second) == type_id::integer ? value::integer_of(&second) : -1);
        Cell spec;
        value::set_series(&spec, type_id::block, function::spec_of(&v));
        size_t mark = records_.size();
        uint32_t ordinals = next_ordinal_, paths = paths_written_;
        ++hidden_;
        child(spec, 0);
        --hidden_;
        // A spec that needs nothing decoded after it goes in the deferred
        // form (with the arity), which start-up leaves unread until the
        // routine is first needed.
        if (payload_ && w_.compact() && next_ordinal_ == ordinals && paths_written_ == paths)
            defer_from(mark, deferred_function, static_cast<uint32_t>(routine::get_arity(&v)));
    }

    // The object of the context, appended to the owners block: its path is
    // that block's next index, and what it holds is offered for sharing.
    void owner(Ref context) {
        ++paths_written_;
        w_.varint(binding::owner);
        w_.path(owners_path_);
        std::vector<uint32_t> saved_path = path_;
        int saved_hidden = hidden_;
        path_ = owners_path_;
        path_.push_back(owner_count_++);
        hidden_ = 0;
        Cell object = *context::owner(context);
        value_(object);
        path_ = std::move(saved_path);
        hidden_ = saved_hidden;
    }

    std::vector<uint8_t>& records_;
    Writer w_;
    bool boot_;
    bool payload_ = false; // the library payload's word forms
    std::vector<uint32_t> owners_path_;
    uint32_t owner_count_ = 0;
    std::unordered_map<uint32_t, uint32_t> symbols_;
    std::vector<uint32_t> offsets_;
    std::string names_;
    std::unordered_map<Ref, std::vector<uint32_t>> first_;
    std::unordered_map<Ref, std::pair<uint8_t, std::vector<uint32_t>>> natives_first_;
    std::unordered_map<Ref, uint32_t> contexts_;
    std::unordered_map<Ref, bool> in_progress_;
    uint32_t next_ordinal_ = 0;
    uint32_t paths_written_ = 0; // reference paths and owner records written so far
    std::vector<uint32_t> path_;
    int hidden_ = 0;
    int depth_ = 0;
};

void write_image(const Encoder& encoder, const std::vector<uint8_t>& records, uint32_t roots,
                 bool compact, uint8_t version, std::vector<uint8_t>& out) {
    out.clear();
    const char magic[] = "ZEPBIN";
    out.insert(out.end(), magic, magic + 6);
    out.push_back(version);
    uint8_t flags = compact ? flag::compact : 0;
    if (encoder.has_symbols()) flags |= flag::symbols;
    out.push_back(flags);
    Writer w(out, compact);
    w.varint(roots);
    w.varint(static_cast<uint32_t>(records.size()));
    if (encoder.has_symbols()) encoder.write_symbols(w);
    out.insert(out.end(), records.begin(), records.end());
}

} // namespace

void encode(const Cell* value, bool compact, std::vector<uint8_t>& out) {
    CollectorOff off;
    Cell held = *value;
    std::vector<uint8_t> records;
    Encoder encoder(records, compact, false);
    encoder.root(&held, 0);
    write_image(encoder, records, 1, compact, written_version, out);
}

void encode_snapshot(const Cell* block, std::vector<uint8_t>& out) {
    CollectorOff off;
    Cell held = *block;
    Ref node = value::series_node(&held);
    if (node_cell_count(node) != 4 || cell_type(&buffer_cells(node)[0]) != type_id::block ||
        node_cell_count(value::series_node(&buffer_cells(node)[0])) != 0)
        error::fire(error::Category::internal, "not-done");
    for (uint32_t i = 1; i < 4; ++i)
        if (cell_type(&buffer_cells(node)[i]) != type_id::block)
            error::fire(error::Category::internal, "not-done");
    std::vector<uint8_t> records;
    Encoder encoder(records, true, false);
    encoder.write_owners_into({0, 0});
    encoder.snapshot(held);
    write_image(encoder, records, 1, true, 1, out);
}

void encode_boot(const Cell* block, std::vector<uint8_t>& out) {
    CollectorOff off;
    Ref node = value::series_node(block);
    int32_t head = value::series_head(block);
    std::vector<uint8_t> records;
    Encoder encoder(records, true, true);
    uint32_t roots = 0;
    for (uint32_t i = head < 0 ? 0 : static_cast<uint32_t>(head); i < node_cell_count(node); ++i) {
        Cell item = buffer_cells(node)[i];
        encoder.root(&item, roots++);
    }
    write_image(encoder, records, roots, true, 1, out);
}

} // namespace zep::zepbin
