// event!: one user-interface event. The cell holds the event type id in
// data1, the node of a block of four values (face, window, offset, picked)
// in data2 (0 when a made event was given none of them) and the flag word in
// data3. Header bit 0x1000 marks an event made by `make`; the low 16 bits of
// a made event's flags hold its key character. An event made by the
// terminal backend always carries its block: its `picked` value holds the
// key code, the selected index or the wheel amount, and flag bit 0 marks a
// special (non-character) key. Keeping the fields in a block rather than
// pointing at the backend's record lets a script keep an event after its
// delivery.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::event {

constexpr uint32_t made_flag = 0x1000;

// Event type ids (0: none given).
namespace type {
enum : uint32_t {
    down = 1,
    up,
    mid_down,
    mid_up,
    alt_down,
    alt_up,
    aux_down,
    aux_up,
    click,
    dbl_click,
    wheel,
    over,
    key,
    key_down,
    key_up,
    ime,
    focus,
    unfocus,
    enter,
    zoom,
    pan,
    rotate,
    two_tap,
    press_tap,
    select,
    change,
    menu,
    close,
    move,
    resize,
    moving,
    resizing,
    time,
    drawing,
    scroll,
    minimize,
    maximize,
    restore,
};
constexpr uint32_t last = restore;
} // namespace type

// Flag bits of the flag word.
namespace flag {
constexpr uint32_t special_key = 0x1;
constexpr uint32_t control = 0x10000000;
constexpr uint32_t shift = 0x20000000;
constexpr uint32_t alt = 0x40000000;
constexpr uint32_t command = 0x80000000;
constexpr uint32_t away = 0x4000000;
constexpr uint32_t down = 0x2000000;
constexpr uint32_t mid_down = 0x1000000;
constexpr uint32_t alt_down = 0x800000;
constexpr uint32_t aux_down = 0x400000;
} // namespace flag

// What the backend knows of one event it delivers.
struct Record {
    uint32_t type;
    const Cell* face; // the face of the event's widget, or null
    float x, y;
    int32_t data; // key code, or the integer of `select` and `change`
    float wheel;  // the wheel amount of `wheel`
    uint32_t flags;
};

// Makes a backend event from the record into `out` (a rooted cell).
// Allocates.
Cell* make_from_record(Cell* out, const Record& record);

// The type word's id for a symbol (canonical comparison), 0 when none.
uint32_t type_id_of_symbol(uint32_t symbol);

// Registers event! (no parent). Allocates.
void init();

} // namespace zep::event
