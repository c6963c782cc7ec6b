// The clipboard: kept in the process, and shared with the desktop through
// wl-copy/wl-paste (Wayland) or xclip (X11) when a display and the tool are
// there. It holds text or a list of files; images are refused until image!
// exists.
#include <cstdlib>
#include <string>
#include <vector>

#include "boot/routines/codes.h"
#include "datatypes/block.h"
#include "datatypes/file.h"
#include "datatypes/string_buffer.h"
#include "runtime/stack.h"
#include "runtime/text_cell.h"
#include "runtime/text_load.h"
#include "runtime/value_make.h"
#include "services/bytes/process.h"

namespace zep::boot::routines {

namespace {

enum class Held { nothing, text, files };

struct Clipboard {
    Held held = Held::nothing;
    std::string text;               // Held::text: UTF-8
    std::vector<std::string> files; // Held::files: UTF-8 paths
};

Clipboard& clipboard() {
    static Clipboard board;
    return board;
}

// The desktop's copy and paste commands, or null without a display.
const char* copy_command() {
    if (std::getenv("WAYLAND_DISPLAY")) return "wl-copy";
    if (std::getenv("DISPLAY")) return "xclip -selection clipboard -in";
    return nullptr;
}
const char* paste_command() {
    if (std::getenv("WAYLAND_DISPLAY")) return "wl-paste --no-newline";
    if (std::getenv("DISPLAY")) return "xclip -selection clipboard -out";
    return nullptr;
}

// Hands the text to the desktop's clipboard; the tool keeps serving it in
// the background, so its output goes nowhere (a pipe would be held open).
void share_text(const std::string& text) {
    const char* command = copy_command();
    if (!command) return;
    call::Request request;
    request.command = command;
    request.wait = true;
    request.input.kind = call::Stream::Kind::buffer;
    request.input.bytes = text;
    call::run_command(request);
}

// The desktop clipboard's text; false when there is no desktop clipboard.
bool desktop_text(std::string* text) {
    const char* command = paste_command();
    if (!command) return false;
    call::Request request;
    request.command = command;
    request.wait = true;
    request.output.kind = call::Stream::Kind::buffer;
    if (call::run_command(request) != 0) return false;
    *text = std::move(request.output.bytes);
    return true;
}

Cell* push_string(const std::string& text, uint8_t type) {
    Cell* cell = stack::push_slot();
    unicode::make_text_cell(
        cell, unicode::load_utf8_new(reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<uint32_t>(text.size())));
    cell->header = (cell->header & ~0xFFu) | type;
    return cell;
}

} // namespace

const Cell* read_clipboard(Cell* const*, int32_t) {
    Clipboard& board = clipboard();
    std::string shared;
    if (board.held != Held::files && desktop_text(&shared)) {
        board.held = shared.empty() ? Held::nothing : Held::text;
        board.text = shared;
    }
    switch (board.held) {
    case Held::nothing: {
        Cell* none = stack::push_slot();
        value::set_none(none);
        return none;
    }
    case Held::text:
        return push_string(board.text, type_id::string);
    case Held::files: {
        Cell* list = stack::push_slot();
        value::set_none(list);
        block::make_at(list, static_cast<uint32_t>(board.files.size()));
        for (const std::string& path : board.files) {
            Cell* file = push_string(path, type_id::file);
            block::append_value(list, file);
            stack::pop(1);
        }
        return list;
    }
    }
    return answer(false);
}

// none empties the clipboard; a string! or a block of file! values fills
// it; anything else (an image! among them) is refused with false.
const Cell* write_clipboard(Cell* const* arguments, int32_t) {
    Clipboard& board = clipboard();
    Cell* data = arguments[0];
    switch (cell_type(data)) {
    case type_id::none:
        board = Clipboard{};
        share_text("");
        return answer(true);
    case type_id::string:
        board = Clipboard{Held::text, string::utf8_of(data), {}};
        share_text(board.text);
        return answer(true);
    case type_id::block: {
        std::vector<std::string> files;
        int32_t head = value::series_head(data);
        int32_t count = block::length(data);
        for (int32_t i = 0; i < count; ++i) {
            const Cell* item = block::cell_at(data, head + i);
            if (cell_type(item) != type_id::file) return answer(false);
            files.push_back(string::utf8_of(item));
        }
        board = Clipboard{Held::files, {}, std::move(files)};
        return answer(true);
    }
    default:
        return answer(false);
    }
}

} // namespace zep::boot::routines
