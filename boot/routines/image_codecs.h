// The image codec records of system/codecs (png, jpeg, bmp, gif, tiff):
// each record's decode routine turns a binary!, or the file or URL read as
// binary, into an image! (the format is found from the data, so the five
// are one operation), and its encode routine turns an image! into a new
// binary! in the record's format.
#pragma once

namespace zep::boot::routines {

// Stores the ten routines into the codec objects that library/system.zep
// made; internal not-here when one is missing. Allocates.
void install_image_codecs();
// Registers the codecs' routine code under their names, so that a payload
// holding the codec records finds it before the records are installed.
void register_image_codec_codes();

} // namespace zep::boot::routines
