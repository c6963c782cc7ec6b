// The binary value format: a header ("ZEPBIN", version, flags) and a body of
// records, one value each, in the compact encoding (LEB128 varints, byte
// fields) or the standard one (every field a 4-byte little-endian word,
// byte runs padded to 4). Flag bit 1 marks a body compressed with the LZ
// block codec, bit 2 a symbol table in front of the records.
//
// Two modes read words differently. Boot mode (the library payload): a word
// without its ext bit is bound to the global context. Codec mode (the
// language's codec): without ext a word is unbound; with ext a binding kind
// follows (global, a context met earlier in this decode by ordinal, or the
// owner of the context written inline).
//
// Series met twice are written once; later holders carry a reference path
// to the first (prefix 0xC1), so shared series stay shared and cycles stay
// cycles. Both directions run with the collector switched off, so nodes and
// the decoder's tables stay put; buffers still move when a series grows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/cell.h"

namespace zep::zepbin {

namespace flag {
constexpr uint8_t compact = 1;
constexpr uint8_t compressed = 2;
constexpr uint8_t symbols = 4;
} // namespace flag

// Version byte written by the encoders.
constexpr uint8_t written_version = 2;
// Header size: magic, version, flags.
constexpr size_t header_size = 8;

// Encodes one value (codec mode) into out: header, symbol table, one root
// record. Types without a record form raise access no-codec. Allocates.
void encode(const Cell* value, bool compact, std::vector<uint8_t>& out);

// Encodes every value of the block from its head as one root record each,
// in boot mode (words bound to the global context, no other binding), as the
// compact encoding with a symbol table. Allocates.
void encode_boot(const Cell* block, std::vector<uint8_t>& out);

// Encodes the library payload (compact, version 1) as one record, a block
// of four values. Words use the codec mode's forms, except that a word
// without ext is bound to the global context and an unbound one is written
// with ext (binding kind unbound); a routine is written as the name its code
// is registered under, its second value and its spec (a routine whose code
// has no name, or with a body block, is refused with no-codec).
// The block's first value must be an empty block, into which every object
// that words are bound to but the block does not hold before is written in
// full where first needed (binding kind owner), so that such words keep
// their values. The second is the block of the global words in the global
// context's order. The third holds set-words and values in turn: each pair
// is written as an assignment (0xC4), so the decoder sets the word as it
// goes and later values may rely on earlier ones (in this form the value
// stays in the block after its word, so that reference paths reach it); the
// fourth is written as it stands. Allocates.
void encode_snapshot(const Cell* block, std::vector<uint8_t>& out);

// Decodes the data into the target block (a rooted block cell), appending
// one value per root record. Corrupt data raises script zb-invalid-record
// with the one-based byte position of the failing read, a bad magic or a
// corrupt compressed body script invalid-data; values decoded before the
// failure stay in the target. boot selects the word mode. Allocates.
void decode(const uint8_t* data, size_t length, Cell* target, bool boot);

// Decodes the library payload (see encode_snapshot) into the target: as
// decode in codec mode, with assignments (0xC4), words without ext bound to
// the global context, binding kind unbound and routine records (whose code
// must be registered under the name). With defer_bodies, function bodies
// written in their deferred form stay where they lie until first needed
// (function::body_cell reads them); the data must then stay in memory for
// the whole run, and a corrupt deferred body raises zb-invalid-record when
// it is read. name_hashes, when given with as many entries as the symbol
// table has names, holds hash::name_hash of each name in table order, made
// when the payload was built, so that start-up does not hash them again
// (another count is passed over). Allocates.
void decode_snapshot(const uint8_t* data, size_t length, Cell* target, bool defer_bodies = false,
                     const uint32_t* name_hashes = nullptr, uint32_t name_hash_count = 0);

} // namespace zep::zepbin
