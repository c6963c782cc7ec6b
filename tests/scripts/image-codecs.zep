Zep [Title: "The image codec records of system/codecs"]
; in-temp-dir

; The records, in the order searches walk them.
expect [png jpeg bmp gif tiff zepbin] [copy/part words-of system/codecs 6]
expect [%.jpg %.jpeg %.jpe %.jfif] [system/codecs/jpeg/suffixes]
expect [image/tiff] [system/codecs/tiff/mime-type]
expect 'GIF [system/codecs/gif/name]
expect "" [system/codecs/bmp/title]

; A picture with transparent, half transparent and opaque pixels.
img: make image! [3x2 #{FF000000FF000000FF102030405060708090} #{00FF80000000}]

; Lossless formats give every pixel back; GIF keeps few colours exactly
; and makes half-transparent pixels opaque or transparent; JPEG keeps no
; alpha and the colours only roughly. Any codec decodes any format.
foreach key [png bmp tiff] [
	data: system/codecs/:key/encode img none
	expect true [binary? data]
	back-again: system/codecs/png/decode data
	expect true [equal? img back-again]
]
gif: system/codecs/gif/decode system/codecs/gif/encode img none
expect 255.0.0.0 [pick gif 1]
expect 255 [last pick gif 2]
expect 255 [last pick gif 3]
expect 16.32.48.0 [pick gif 4]
jpeg: system/codecs/tiff/decode system/codecs/jpeg/encode make image! [8x8 200.100.50] none
expect 8x8 [jpeg/size]
expect true [foreach p jpeg [if any [(absolute p/1 - 200) > 3 (absolute p/2 - 100) > 3 p/4 <> 0] [break/return false] true]]

; From a binary at its position, or from the file a file! names; `where`
; is never written.
data: system/codecs/png/encode img %never.png
expect false [exists? %never.png]
expect true [equal? img system/codecs/png/decode next head insert copy data #{00}]
write/binary %picture.bmp system/codecs/bmp/encode img none
expect true [equal? img system/codecs/jpeg/decode %picture.bmp]

; Data no codec knows, and data a codec cannot decode.
expect-error 'access 'no-codec [system/codecs/png/decode #{0102}]
expect-error 'access 'no-codec [system/codecs/png/decode "text"]
expect-error 'access 'bad-media [system/codecs/png/decode copy/part data 40]
e: try [system/codecs/gif/decode #{474946383961}]
expect 'gif [e/arg1]
expect true [string? e/arg2]
expect-error 'access 'bad-media [system/codecs/png/encode make image! 0x0 none]
expect-error 'script 'expect-arg [system/codecs/png/encode "x" none]
