// Reading JSON text. The reader walks a copy of the input's code points with
// an explicit stack of open arrays and objects (so deep nesting costs no
// native stack) and appends each value to its final block as soon as it is
// read; an object is gathered as a block of names and values and turned into
// a map! when its closing brace arrives.
#include <charconv>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "boot/routines/codec_text.h"
#include "boot/routines/codes.h"
#include "boot/routines/json_codec.h"
#include "datatypes/block.h"
#include "datatypes/map.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot::routines {

namespace {

bool is_digit(uint32_t c) {
    return c >= '0' && c <= '9';
}

int hex_value(uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

// Characters that end a word in source text.
bool is_not_word_char(uint32_t c) {
    switch (c) {
    case '/':
    case '\\':
    case '^':
    case ',':
    case '[':
    case ']':
    case '(':
    case ')':
    case '{':
    case '}':
    case '"':
    case '#':
    case '%':
    case '$':
    case '@':
    case ':':
    case ';':
    case '\n':
    case 0xA0:
    case ' ':
    case '\t':
    case '\r':
    case '<':
    case '>':
        return true;
    default:
        return false;
    }
}

void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Failed {};

class Reader {
  public:
    explicit Reader(std::vector<uint32_t>& input) : in_(input), n_(input.size()) {}

    // Reads the whole input as one value into `result`; false on failure.
    bool run(Cell* result) {
        block::make_at(outer_.get(), 1);
        *current_ = *outer_;
        block::make_at(open_.get(), 8);
        try {
            read();
        } catch (const Failed&) {
            return false;
        }
        *result = *block::head_cell(outer_.get());
        return true;
    }

    uint32_t line() const { return line_; }
    size_t mark() const { return mark_; }
    size_t column() const { return mark_ - last_lf_; }

  private:
    [[noreturn]] static void fail() { throw Failed{}; }

    uint32_t peek() const { return pos_ < n_ ? in_[pos_] : 0xFFFFFFFFu; }

    void skip_ws() {
        while (pos_ < n_) {
            uint32_t c = in_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '\n') {
                ++pos_;
                ++line_;
                last_lf_ = pos_;
                mark_ = pos_;
            } else {
                break;
            }
        }
    }

    void expect_word(const char* word) {
        for (const char* p = word; *p; ++p) {
            if (peek() != static_cast<unsigned char>(*p)) fail();
            ++pos_;
        }
    }

    void emit(const Cell* value) { block::append_value(current_.get(), value); }

    void open(char kind) {
        block::make_at(made_.get(), 8);
        emit(made_.get());
        block::append_value(open_.get(), current_.get());
        *current_ = *made_;
        kinds_.push_back(kind);
    }

    void close() {
        char kind = kinds_.back();
        kinds_.pop_back();
        *made_ = *current_;
        *current_ = *(block::tail_cell(open_.get()) - 1);
        block::remove_last(open_.get());
        if (kind == '{') {
            map::make_at(made_.get(), static_cast<uint32_t>(block::length(made_.get()) / 2));
            *(block::tail_cell(current_.get()) - 1) = *made_;
        }
    }

    // The value's text, after an opening quote, into text_; the position
    // moves past the closing quote.
    void read_string() {
        ++pos_;
        text_.clear();
        for (;;) {
            if (pos_ >= n_) fail();
            uint32_t c = in_[pos_];
            if (c == '"') break;
            if (c < 0x20) fail();
            if (c != '\\') {
                text_.push_back(c);
                ++pos_;
                continue;
            }
            uint32_t e = pos_ + 1 < n_ ? in_[pos_ + 1] : 0;
            pos_ += 2;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                text_.push_back(e);
                break;
            case 'b':
                text_.push_back(0x08);
                break;
            case 'f':
                text_.push_back(0x0C);
                break;
            case 'n':
                text_.push_back(0x0A);
                break;
            case 'r':
                text_.push_back(0x0D);
                break;
            case 't':
                text_.push_back(0x09);
                break;
            case 'u':
                text_.push_back(read_escape());
                break;
            default:
                fail();
            }
        }
        ++pos_;
    }

    // Four hexadecimal digits at the position (moved past them).
    uint32_t read_hex4() {
        if (pos_ + 4 > n_) fail();
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            int d = hex_value(in_[pos_ + i]);
            if (d < 0) fail();
            code = code * 16 + static_cast<uint32_t>(d);
        }
        pos_ += 4;
        return code;
    }

    // A \u escape after its "u": a high surrogate must be followed by a
    // second escape holding a low one, the pair giving one code point; a
    // lone low surrogate stands for itself.
    uint32_t read_escape() {
        uint32_t code = read_hex4();
        if (code < 0xD800 || code > 0xDBFF) return code;
        if (pos_ + 6 > n_ || in_[pos_] != '\\' || in_[pos_ + 1] != 'u') fail();
        pos_ += 2;
        uint32_t low = read_hex4();
        if (low < 0xDC00 || low > 0xDFFF) fail();
        return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }

    void read_number() {
        size_t start = pos_;
        bool integral = true;
        if (peek() == '-') ++pos_;
        if (peek() == '0') {
            ++pos_;
        } else if (is_digit(peek())) {
            while (is_digit(peek())) ++pos_;
        } else {
            fail();
        }
        if (peek() == '.' && pos_ + 1 < n_ && is_digit(in_[pos_ + 1])) {
            integral = false;
            ++pos_;
            while (is_digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            size_t at = pos_ + 1;
            if (at < n_ && (in_[at] == '+' || in_[at] == '-')) ++at;
            if (at < n_ && is_digit(in_[at])) {
                integral = false;
                pos_ = at;
                while (is_digit(peek())) ++pos_;
            }
        }
        number_.clear();
        for (size_t i = start; i < pos_; ++i) number_ += static_cast<char>(in_[i]);
        const char* first = number_.data();
        const char* last = first + number_.size();
        if (integral) {
            int64_t v = 0;
            auto [end, ec] = std::from_chars(first, last, v);
            if (ec == std::errc{} && end == last && v >= INT32_MIN && v <= INT32_MAX) {
                value::set_integer(made_.get(), static_cast<int32_t>(v));
                return;
            }
        }
        // Too big for integer!, or a fraction or exponent: the nearest
        // float!, infinite when out of range.
        double d = 0;
        auto [end, ec] = std::from_chars(first, last, d);
        if (ec != std::errc{}) d = std::strtod(number_.c_str(), nullptr);
        value::set_float(made_.get(), d);
    }

    // The member name of text_: a word when the text is one word as the
    // lexer reads words, else the string.
    void make_name() {
        auto found = names_.find(text_);
        uint32_t symbol = 0;
        if (found != names_.end()) {
            symbol = found->second;
        } else {
            symbol = word_symbol_of(text_);
            names_.emplace(text_, symbol);
        }
        if (symbol)
            value::set_word(made_.get(), type_id::word, 0, symbol);
        else
            make_string(made_.get(), text_.data(), text_.size());
    }

    uint32_t word_symbol_of(const std::u32string& name) {
        if (name.empty()) return 0;
        uint32_t first = name[0];
        if (is_not_word_char(first) || is_digit(first) || first == '\'') return 0;
        for (uint32_t c : name)
            if (is_not_word_char(c) || c == 0) return 0;
        std::string utf8;
        for (uint32_t c : name) append_utf8(utf8, c);
        lexer::Options options;
        options.mode = lexer::Mode::scan;
        options.quiet = true;
        gc::RootedCell scanned;
        lexer::Result r =
            lexer::transcode(scanned.get(), reinterpret_cast<const uint8_t*>(utf8.data()),
                             static_cast<uint32_t>(utf8.size()), options);
        if (r.type != type_id::word || r.consumed != utf8.size()) return 0;
        return symbol::make_from_text(reinterpret_cast<const unsigned char*>(utf8.data()),
                                      static_cast<uint32_t>(utf8.size()));
    }

    void read_member_name() {
        skip_ws();
        if (peek() != '"') fail();
        read_string();
        skip_ws();
        if (peek() != ':') fail();
        ++pos_;
        mark_ = pos_;
        make_name();
        emit(made_.get());
    }

    // One value (with the whitespace around it), then the commas and
    // closing brackets after it, until every open array and object is closed.
    void read() {
        for (;;) {
            skip_ws();
            bool opened = false;
            switch (peek()) {
            case 't':
                expect_word("true");
                value::set_logic(made_.get(), true);
                emit(made_.get());
                break;
            case 'f':
                expect_word("false");
                value::set_logic(made_.get(), false);
                emit(made_.get());
                break;
            case 'n':
                expect_word("null");
                value::set_none(made_.get());
                emit(made_.get());
                break;
            case '"':
                read_string();
                make_string(made_.get(), text_.data(), text_.size());
                emit(made_.get());
                break;
            case '[':
            case '{': {
                char kind = static_cast<char>(peek());
                ++pos_;
                open(kind);
                skip_ws();
                uint32_t closer = kind == '[' ? ']' : '}';
                if (peek() != closer) {
                    if (kind == '{') read_member_name();
                    opened = true;
                    break;
                }
                ++pos_;
                close();
                break;
            }
            default:
                read_number();
                emit(made_.get());
                break;
            }
            if (opened) continue;
            if (after_value()) return;
        }
    }

    // After a value: set the mark, skip whitespace, then take commas and
    // closing brackets. True when the whole input has been read.
    bool after_value() {
        for (;;) {
            mark_ = pos_;
            skip_ws();
            if (kinds_.empty()) {
                if (pos_ != n_) fail();
                return true;
            }
            char kind = kinds_.back();
            uint32_t c = peek();
            if (c == ',') {
                ++pos_;
                if (kind == '{') read_member_name();
                return false;
            }
            if ((kind == '[' && c == ']') || (kind == '{' && c == '}')) {
                ++pos_;
                close();
                continue;
            }
            fail();
        }
    }

    std::vector<uint32_t>& in_;
    size_t n_;
    size_t pos_ = 0;
    uint32_t line_ = 1;
    size_t last_lf_ = 0;
    size_t mark_ = 0;
    std::u32string text_;
    std::string number_;
    std::vector<char> kinds_;
    std::unordered_map<std::u32string, uint32_t> names_;
    gc::RootedCell outer_;   // the block whose one value is the result
    gc::RootedCell current_; // the block values are appended to
    gc::RootedCell open_;    // the blocks of the enclosing open containers
    gc::RootedCell made_;    // the value being made
};

} // namespace

const Cell* json_read(Cell* const* arguments, int32_t) {
    static std::vector<uint32_t> kept;
    PointBuffer buffer(kept);
    std::vector<uint32_t>& input = buffer.points;
    copy_code_points(arguments[0], input);
    Cell* out = arguments[1];
    Reader reader(input);
    gc::RootedCell result;
    bool ok = reader.run(result.get());
    block::set_tail_at(out);
    if (ok) {
        block::append_value(out, result.get());
        return answer(true);
    }
    int32_t head = value::series_head(arguments[0]);
    Cell number;
    value::set_integer(&number, static_cast<int32_t>(reader.line()));
    block::append_value(out, &number);
    value::set_integer(&number, static_cast<int32_t>(reader.mark()) + (head > 0 ? head : 0) + 1);
    block::append_value(out, &number);
    value::set_integer(&number, static_cast<int32_t>(reader.column()));
    block::append_value(out, &number);
    value::set_integer(&number, static_cast<int32_t>(reader.mark()));
    block::append_value(out, &number);
    return answer(false);
}

} // namespace zep::boot::routines
