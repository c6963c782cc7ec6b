// Reading delimiter-separated text into blocks of lines of strings. The text
// is walked as a copy of its code points; a value is gathered in one reused
// buffer and becomes a string! when it is complete.
#include <string>
#include <vector>

#include "boot/routines/codec_text.h"
#include "boot/routines/codes.h"
#include "boot/routines/csv_codec.h"
#include "datatypes/block.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

bool is_flag(const Cell* value) {
    return cell_type(value) == type_id::logic ? value->data1 != 0
                                              : cell_type(value) != type_id::none;
}

bool is_trim_space(uint32_t c) {
    return (c >= 1 && c <= 32) || c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

enum class Outcome { done, unaligned, too_small, malformed };

class Reader {
  public:
    Reader(const std::vector<uint32_t>& input, std::vector<uint32_t> delimiter, uint32_t quote)
        : in_(input), n_(input.size()), delimiter_(std::move(delimiter)), quote_(quote) {}

    bool trim = false;
    bool ignore_empty = false;
    bool strict = true;

    // Returns early at the first failing line, leaving `output` with only the lines appended so
    // far. A header must be a complete line with more input after it, so "a,b" alone gives
    // too_small. With ignore_empty, only a trailing empty value is dropped, so "a,b," counts two
    // values. When a line held a single empty value, this leaves length 0, `longest_` stays 0, and
    // the next line sets the width. In strict mode every later count must equal the first.
    Outcome run(Cell* output, bool header) {
        if (header) {
            if (pos_ >= n_) return Outcome::too_small;
            if (!read_line()) return Outcome::malformed;
            if (!ended_by_line_end_ || pos_ >= n_) return Outcome::too_small;
            append_line(output);
        }
        while (pos_ < n_) {
            if (!read_line()) return Outcome::malformed;
            if (ignore_empty && !values_.empty() && values_.back().empty()) values_.pop_back();
            size_t length = values_.size();
            if (longest_ == 0) {
                longest_ = length;
            } else if (strict && length != longest_) {
                return Outcome::unaligned;
            } else if (length > longest_) {
                longest_ = length;
            }
            append_line(output);
        }
        return Outcome::done;
    }

    uint32_t line_number() const { return line_number_; }

  private:
    // An empty delimiter never matches, so each line then reads as one value.
    bool at_delimiter(size_t at) const {
        if (delimiter_.empty() || at + delimiter_.size() > n_) return false;
        for (size_t i = 0; i < delimiter_.size(); ++i)
            if (in_[at + i] != delimiter_[i]) return false;
        return true;
    }

    bool at_value_end(size_t at) const {
        return at >= n_ || in_[at] == '\n' || in_[at] == '\r' || at_delimiter(at);
    }

    // A quoted value (false when its closing quote is missing: the value is
    // then read as plain text) or a plain one.
    bool read_quoted(std::u32string& value) {
        // Starts just past the opening quote, and a doubled quote yields one quote. `pos_` moves
        // only on success, so when no closing quote is found the caller rereads from the quote as
        // plain text to a value end. Line ends inside quotes are kept in the value.
        size_t at = pos_ + 1;
        value.clear();
        while (at < n_) {
            uint32_t c = in_[at];
            if (c != quote_) {
                value.push_back(c);
                ++at;
            } else if (at + 1 < n_ && in_[at + 1] == quote_) {
                value.push_back(quote_);
                at += 2;
            } else {
                pos_ = at + 1;
                return true;
            }
        }
        return false;
    }

    // One line's values and its line end. False when a quoted value is
    // followed by something that ends no value.
    bool read_line() {
        // Counted before reading, so a malformed outcome reports the line that failed. A quoted
        // value spanning line ends still counts once.
        ++line_number_;
        values_.clear();
        for (;;) {
            std::u32string value;
            if (pos_ < n_ && in_[pos_] == quote_ && read_quoted(value)) {
                // A closed quote must be followed by a delimiter, a line end or the input's end;
                // "\"a\"b" fails here.
                if (!at_value_end(pos_)) return false;
            } else {
                size_t start = pos_;
                while (!at_value_end(pos_)) ++pos_;
                value.assign(in_.begin() + static_cast<ptrdiff_t>(start),
                             in_.begin() + static_cast<ptrdiff_t>(pos_));
            }
            add(std::move(value));
            // A line always yields at least one value, even when it is empty.
            if (!at_delimiter(pos_)) break;
            pos_ += delimiter_.size();
        }
        ended_by_line_end_ = true;
        // CR, CRLF and LF each end one line. `ended_by_line_end_` is false only when the input
        // ends first.
        if (pos_ < n_ && in_[pos_] == '\r') {
            ++pos_;
            if (pos_ < n_ && in_[pos_] == '\n') ++pos_;
        } else if (pos_ < n_ && in_[pos_] == '\n') {
            ++pos_;
        } else {
            ended_by_line_end_ = false;
        }
        return true;
    }

    // After trimming, one pair of quotes around the whole value is stripped, so "  \"x\" " read as
    // plain text becomes x. Doubled quotes inside are left as they are.
    void add(std::u32string value) {
        if (trim) {
            size_t first = 0, last = value.size();
            while (first < last && is_trim_space(value[first])) ++first;
            while (last > first && is_trim_space(value[last - 1])) --last;
            value = value.substr(first, last - first);
            if (value.size() >= 2 && value.front() == quote_ && value.back() == quote_)
                value = value.substr(1, value.size() - 2);
        }
        values_.push_back(std::move(value));
    }

    void append_line(Cell* output) {
        // `line_` and `text_` are rooted cells, so the line block and each new string survive
        // allocations made while appending.
        block::make_at(line_.get(), static_cast<int32_t>(values_.size()));
        for (const std::u32string& value : values_) {
            make_string(text_.get(), value.data(), value.size());
            block::append_value(line_.get(), text_.get());
        }
        block::append_value(output, line_.get());
    }

    const std::vector<uint32_t>& in_;
    size_t n_;
    std::vector<uint32_t> delimiter_;
    uint32_t quote_;
    size_t pos_ = 0;
    size_t longest_ = 0;
    uint32_t line_number_ = 0;
    bool ended_by_line_end_ = false;
    std::vector<std::u32string> values_;
    gc::RootedCell line_;
    gc::RootedCell text_;
};

} // namespace

const Cell* csv_read(Cell* const* arguments, int32_t) {
    // A static buffer that PointBuffer lends out, so its capacity is reused across calls.
    static std::vector<uint32_t> kept;
    PointBuffer buffer(kept);
    std::vector<uint32_t>& input = buffer.points;
    copy_code_points(arguments[0], input);
    std::vector<uint32_t> delimiter;
    // The delimiter is either a single char! or every code point of a string.
    if (cell_type(arguments[1]) == type_id::char_)
        delimiter.push_back(arguments[1]->data2);
    else
        copy_code_points(arguments[1], delimiter);
    // Arguments in order: text, delimiter, quote char, trim, header, ignore-empty, strict.
    Reader reader(input, std::move(delimiter), arguments[2]->data2);
    reader.trim = is_flag(arguments[3]);
    reader.ignore_empty = is_flag(arguments[5]);
    reader.strict = is_flag(arguments[6]);
    Cell* result = stack::push_slot();
    // A capacity guess of one line per 80 code points: 800 points gives room for 10 lines.
    block::make_at(result, static_cast<int32_t>(input.size() / 80));
    switch (reader.run(result, is_flag(arguments[4]))) {
    case Outcome::done:
        break;
    case Outcome::unaligned:
        // Failure overwrites the block, so lines already read are not returned.
        value::set_none(result);
        break;
    case Outcome::too_small:
        value::set_logic(result, false);
        break;
    case Outcome::malformed:
        value::set_integer(result, static_cast<int32_t>(reader.line_number()));
        break;
    }
    return result;
}

} // namespace zep::boot::routines
