// What the library's system-object handlers need from C++ and the language
// cannot do itself:
// - `float-switch field on?`: a routine that turns the float-to-text switch
//   named by the word `pretty?` or `full?` on or off. The handler of
//   system/options/float takes it into its body; the library then unsets
//   the word, so it is no global name of the finished system;
// - `boot-command-line`: the whole command line as one string!, which the
//   library moves into system/script/args (and unsets) before
//   extract-boot-args splits it into system/options.
#pragma once

namespace zep::boot {

// Sets the global word float-switch to its routine. Allocates.
void make_handler_routines();

// Sets the global word boot-command-line to the command line. Allocates.
void store_command_line();

} // namespace zep::boot
