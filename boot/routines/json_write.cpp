// Writing values as JSON text. The writer walks the value recursively,
// keeping each container it is inside in a slot of the argument stack (the
// collector may move buffers whenever forming or molding a value allocates),
// and appends code points to one native buffer that becomes the string at
// the end.
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "boot/routines/codec_text.h"
#include "boot/routines/json_codec.h"
#include "boot/routines/registry.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/cycles.h"
#include "datatypes/evaluation.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/float_text.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/text_cell.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

constexpr int32_t no_limit = 2147483647;

class Writer {
  public:
    Writer(std::vector<uint32_t>& out, const Cell* indent, bool ascii) : out_(out), ascii_(ascii) {
        out_.reserve(4000);
        if (cell_type(indent) != type_id::none) {
            pretty_ = true;
            copy_code_points(indent, indent_);
        }
        string::make_at(scratch_.get(), 64);
    }

    void finish(Cell* result) { make_string(result, out_.data(), out_.size()); }

    // Writes the value in the cell, which must stay where it is (a slot of
    // the argument stack) while it is written.
    void write(const Cell* value) {
        uint8_t type = cell_type(value);
        switch (type) {
        case type_id::none:
            put("null");
            return;
        case type_id::logic:
            put(value->data1 ? "true" : "false");
            return;
        case type_id::integer:
            write_integer(value::integer_of(value));
            return;
        case type_id::float_:
            write_number(value);
            return;
        case type_id::percent: {
            Cell number;
            value::set_float(&number, value::double_of(value));
            write_number(&number);
            return;
        }
        case type_id::string:
            write_text(value);
            return;
        case type_id::map:
            write_map(value);
            return;
        case type_id::object:
            write_object(value);
            return;
        default:
            break;
        }
        if (type_set::is_block_like(type)) return write_block(value);
        if (type_set::is_any_string(type)) return write_formed(value, true);
        write_molded(value);
    }

  private:
    void put(const char* text) {
        for (; *text; ++text) out_.push_back(static_cast<unsigned char>(*text));
    }

    void write_integer(int32_t v) {
        char digits[16];
        int n = std::snprintf(digits, sizeof digits, "%d", v);
        out_.insert(out_.end(), digits, digits + n);
    }

    // Newline and the indent `level` times, in pretty mode.
    void new_line() {
        if (!pretty_) return;
        out_.push_back('\n');
        for (int i = 0; i < level_; ++i) out_.insert(out_.end(), indent_.begin(), indent_.end());
    }

    bool is_plain(uint32_t c) const {
        if (c == '"' || c == '\\') return false;
        if (ascii_) return c >= 32 && c <= 127;
        // A surrogate code on its own has no UTF-8 form: written raw it
        // would make text that no reader (this one included) accepts, so it
        // is always escaped.
        return c >= 32 && (c < 0xD800 || c > 0xDFFF);
    }

    void hex4(uint32_t code) {
        static const char digits[] = "0123456789ABCDEF";
        put("\\u");
        for (int shift = 12; shift >= 0; shift -= 4) out_.push_back(digits[(code >> shift) & 15]);
    }

    void write_char_escaped(uint32_t c) {
        switch (c) {
        case '"':
            put("\\\"");
            return;
        case '\\':
            put("\\\\");
            return;
        case 0x08:
            put("\\b");
            return;
        case 0x0C:
            put("\\f");
            return;
        case 0x0A:
            put("\\n");
            return;
        case 0x0D:
            put("\\r");
            return;
        case 0x09:
            put("\\t");
            return;
        default:
            break;
        }
        if (c <= 0xFFFF) return hex4(c);
        hex4(((c - 0x10000) >> 10) + 0xD800);
        hex4(((c - 0x10000) & 1023) + 0xDC00);
    }

    template <class Unit> void write_units(const unsigned char* start, uint32_t length) {
        const Unit* p = reinterpret_cast<const Unit*>(start);
        out_.push_back('"');
        for (uint32_t i = 0; i < length;) {
            uint32_t run = i;
            while (run < length && is_plain(p[run])) ++run;
            out_.insert(out_.end(), p + i, p + run);
            if (run == length) break;
            write_char_escaped(p[run]);
            i = run + 1;
        }
        out_.push_back('"');
    }

    // A JSON string of the text's characters from its head. No allocation
    // happens while the units are read.
    void write_text(const Cell* text) {
        unicode::TextRange range = unicode::text_range(text);
        if (range.unit == 1)
            write_units<uint8_t>(range.start, range.length);
        else if (range.unit == 2)
            write_units<uint16_t>(range.start, range.length);
        else
            write_units<uint32_t>(range.start, range.length);
    }

    // The value's form (a number as it is, text as a JSON string) or mold
    // (as a JSON string).
    void write_formed(const Cell* value, bool as_string) {
        string::clear_buffer(scratch_.get());
        auto form = actions::slot_as<FormFn>(cell_type(value), action_slot::form);
        if (form) form(value, scratch_.get(), no_limit);
        append_scratch(as_string);
    }

    // A float! in its molded form: every digit it needs to read back as
    // the same number (form rounds for display).
    void write_number(const Cell* value) {
        std::string_view text = float_::form(value::double_of(value), 0, true);
        out_.insert(out_.end(), text.begin(), text.end());
    }

    void write_molded(const Cell* value) {
        string::clear_buffer(scratch_.get());
        auto mold = actions::slot_as<MoldFn>(cell_type(value), action_slot::mold);
        if (mold) mold(value, scratch_.get(), false, false, false, no_limit, 0);
        append_scratch(true);
    }

    void append_scratch(bool as_string) {
        if (as_string) return write_text(scratch_.get());
        unicode::TextRange range = unicode::text_range(scratch_.get());
        for (uint32_t i = 0; i < range.length; ++i)
            out_.push_back(string::get_char(range.start + i * range.unit, range.unit));
    }

    // Enters a container: its series on the cycle stack, so that a series
    // that holds itself ends in the too-deep error rather than for ever.
    struct Level {
        Level(Writer& w, Ref series) : writer(w) {
            cycles::push(series);
            ++writer.level_;
        }
        ~Level() {
            --writer.level_;
            if (cycles::depth() > 0) cycles::pop();
        }
        Writer& writer;
    };

    void open(char bracket) {
        out_.push_back(static_cast<unsigned char>(bracket));
        new_line();
    }
    void close(char bracket) {
        --level_;
        new_line();
        ++level_;
        out_.push_back(static_cast<unsigned char>(bracket));
    }
    void separator() {
        out_.push_back(',');
        new_line();
    }

    void write_block(const Cell* block) {
        int32_t count = block::length(const_cast<Cell*>(block));
        if (count == 0) return put("[]");
        Level level(*this, value::series_node(block));
        open('[');
        Cell* item = stack::push_slot();
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) separator();
            int32_t head = value::series_head(block);
            if (head < 0) head = 0;
            if (static_cast<uint32_t>(head + i) >= node_cell_count(value::series_node(block)))
                break;
            *item = node_cells(value::series_node(block))[head + i];
            write(item);
        }
        stack::arguments.top = item;
        close(']');
    }

    void write_key(const Cell* key) {
        uint8_t type = cell_type(key);
        if (type == type_id::string) {
            write_text(key);
        } else if (type_set::is_any_word(type)) {
            // A word's JSON text is made once per call.
            uint32_t symbol = value::word_symbol(key);
            auto found = word_texts_.find(symbol);
            if (found == word_texts_.end()) {
                size_t start = out_.size();
                write_formed(key, true);
                word_texts_.emplace(
                    symbol, std::vector<uint32_t>(out_.begin() + static_cast<ptrdiff_t>(start),
                                                  out_.end()));
            } else {
                out_.insert(out_.end(), found->second.begin(), found->second.end());
            }
        } else {
            write_molded(key);
        }
        out_.push_back(':');
        if (pretty_) out_.push_back(' ');
    }

    void write_map(const Cell* map) {
        Ref node = value::series_node(map);
        uint32_t cells = node_cell_count(node);
        bool any = false;
        for (uint32_t i = 0; i + 1 < cells && !any; i += 2)
            any = node_cells(node)[i + 1].header != 0;
        if (!any) return put("{}");
        Level level(*this, node);
        open('{');
        Cell* pair = stack::push_slot();
        stack::push_slot();
        bool first = true;
        for (uint32_t i = 0; i + 1 < node_cell_count(value::series_node(map)); i += 2) {
            const Cell* cells_now = node_cells(value::series_node(map));
            if (cells_now[i + 1].header == 0) continue;
            pair[0] = cells_now[i];
            pair[1] = cells_now[i + 1];
            if (!first) separator();
            first = false;
            write_key(&pair[0]);
            write(&pair[1]);
        }
        stack::arguments.top = pair;
        close('}');
    }

    void write_object(const Cell* object) {
        Cell* words = push_loaded("words-of");
        block::append_value(words, object);
        Cell* result = stack::arguments.top;
        evaluation::hooks.eval_block(words, false);
        // result: the block of the object's words
        int32_t count = block::length(result);
        if (count == 0) {
            stack::arguments.top = words;
            return put("{}");
        }
        Level level(*this, object->data1);
        open('{');
        Cell* word = stack::push_slot();
        Cell* field = stack::push_slot();
        for (int32_t i = 0; i < count; ++i) {
            if (i > 0) separator();
            *word = *block::cell_at(result, i);
            Cell* found = context::value_of_symbol(object->data1, value::word_symbol(word));
            if (found)
                *field = *found;
            else
                value::set_none(field);
            write_key(word);
            write(field);
        }
        stack::arguments.top = words;
        close('}');
    }

    std::vector<uint32_t>& out_;
    std::vector<uint32_t> indent_;
    std::unordered_map<uint32_t, std::vector<uint32_t>> word_texts_;
    bool pretty_ = false;
    bool ascii_;
    int level_ = 0;
    gc::RootedCell scratch_;
};

} // namespace

const Cell* json_write(Cell* const* arguments, int32_t) {
    Cell* result = stack::push_slot();
    value::set_none(result);
    static std::vector<uint32_t> kept;
    PointBuffer buffer(kept);
    Writer writer(buffer.points, arguments[1],
                  cell_type(arguments[2]) == type_id::logic && arguments[2]->data1 != 0);
    writer.write(arguments[0]);
    writer.finish(result);
    return result;
}

} // namespace zep::boot::routines
