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

// Decodes the data into the target block (a rooted block cell), appending
// one value per root record. Corrupt data raises script zb-invalid-record
// with the one-based byte position of the failing read, a bad magic or a
// corrupt compressed body script invalid-data; values decoded before the
// failure stay in the target. boot selects the word mode. Allocates.
void decode(const uint8_t* data, size_t length, Cell* target, bool boot);

} // namespace zep::zepbin
