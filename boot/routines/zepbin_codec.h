// The binary format's codec record, system/codecs/zepbin: its routines
// encode* (a value and a compact flag to a binary!) and decode (a binary!,
// or the file or URL read as binary, to the value or block it holds).
#pragma once

namespace zep::boot::routines {

// Stores the two routines into the codec object that library/system.zep
// made; internal not-here when it is missing. Allocates.
void install_zepbin_codec();
// Registers the two routines' code under their names, so that a payload
// holding the codec record finds it. Allocates.
void register_zepbin_codec_codes();

} // namespace zep::boot::routines
