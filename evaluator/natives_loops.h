// The looping natives (while until loop repeat forever foreach forall
// remove-each), the natives that leave a loop, a function or a block early
// (break continue exit return throw) and those that receive such exits
// (catch try), with the loop support functions they share.
//
// Loop state of the series loops, in argument-stack cells just below the
// loop frame's base: base - 1 holds the loop word (or words block), base - 2
// a private copy of the series whose index is the loop position; remove-each
// keeps an integer! with the number of loop words at base - 3.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::natives {

void while_(bool check, const int32_t* refinements); // Allocates.
void until(bool check, const int32_t* refinements);  // Allocates.
void loop(bool check, const int32_t* refinements);   // Allocates.
void repeat(bool check, const int32_t* refinements); // Allocates.
// loop and repeat called from code with an integer! count and the spec
// they are written for: the call's frame is on top, polling exits, with the
// arguments the entry takes, so the checks the entry makes first are
// skipped. Allocates.
void loop_of_integer();
void repeat_of_integer();
void forever(bool check, const int32_t* refinements);     // Allocates.
void foreach (bool check, const int32_t* refinements);    // Allocates.
void forall(bool check, const int32_t* refinements);      // Allocates.
void remove_each(bool check, const int32_t* refinements); // Allocates.
void break_(bool check, const int32_t* refinements);
void continue_(bool check, const int32_t* refinements);
void exit_(bool check, const int32_t* refinements);
void return_(bool check, const int32_t* refinements);
void throw_(bool check, const int32_t* refinements); // Allocates (its trace event).
void catch_(bool check, const int32_t* refinements); // Allocates.
// Refinements: /all, /keep.
void try_(bool check, const int32_t* refinements); // Allocates.

// --- Loop support (relative to the current arguments base) ---------------------

// Where the first loop words of a multi-word loop were last written: the
// word cell as the words block holds it and its value slot, kept while no
// buffer moves (memory::buffer_moves). Only words of a context that is not
// an object's are kept: writing such a word is a store. A slot among a
// function's values on the stack is found again from the word's context
// each time (the values move with the calls). Starts empty; the loop owns
// it.
struct LoopWordSlots {
    static constexpr int32_t kept = 8;
    struct Slot {
        Cell word;             // the words block's cell it was kept for
        bool kept = false;     // whether the slot below is known
        bool on_stack = false; // the context's values live on the stack
        int32_t index = 0;     // the word's index in its context
        Cell* value = nullptr; // the value slot, unless on the stack
        uint32_t moves = 0;
    };
    Slot slots[kept];
};

// Multi-word step: when the series copy has values left and n >= 1, sets the
// n loop words from the values at its position and advances it by n.
// Answers whether it set them. With slots, words kept there are written in
// place (a series of cells and a map only). Allocates.
bool foreach_init(int32_t n, LoopWordSlots* slots = nullptr);
// Single-word step: sets the loop word to the value at the position and
// advances by 1. Answers whether values were left. Allocates.
bool foreach_next();
// When advance is set, moves the loop word's series on by one in place.
// Answers whether it is now at or past its tail.
bool forall_next(bool advance);
// Sets the loop word back to the series kept below the base. Allocates.
void forall_set();
// When the body's value (the last pushed cell) is true, removes the n values
// before the copy's position (the loop just passed them). Allocates.
void remove_each_step(int32_t n);
// image! services for the series loops, installed by image! when it
// registers (null until then): the number of pixels, and setting n words
// to the pixels from the image's position on as tuple! values.
extern int32_t (*image_pixel_count)(const Cell* image);
extern void (*image_set_loop_pixels)(const Cell* words, const Cell* image, int32_t n); // Allocates.

} // namespace zep::natives
