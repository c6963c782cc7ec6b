// What the library's system-object handlers need from C++ and the language
// cannot do itself:
// - `float-switch field on?`: a routine that turns the float-to-text switch
//   named by the word `pretty?` or `full?` on or off. The handler of
//   system/options/float takes it into its body; the library then unsets
//   the word, so it is no global name of the finished system;
// - `boot-command-line`: the whole command line as one string!, set at the
//   first argument after the program's name, and `boot-arguments`: the
//   arguments as the process got them, a block of string!s. The library
//   moves them into system/script/args, system/options/boot and
//   system/options/args (and unsets the words): the text, rebuilt with
//   quotes around arguments that hold blanks, cannot be split back into
//   arguments that hold double quotes themselves.
#pragma once

namespace zep::boot {

// Sets the global word float-switch to its routine. Allocates.
void make_handler_routines();

// Sets the global words boot-command-line and boot-arguments. Allocates.
void store_command_line();

} // namespace zep::boot
