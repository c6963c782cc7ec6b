Zep [Title: "image! values: making, pixel access, loops, copies and text forms"]
; in-temp-dir

; Made from a size: opaque white. Pixels are r.g.b.a tuples, a = 0 opaque.
size-of: func [i [image!]][i/size]
img: make image! 3x2
expect 3x2 [img/size]
expect 6 [length? img]
expect 255.255.255.0 [pick img 1]
expect true [image? img]
expect true [series? img]

; Made from a size and a colour, or from RGB bytes and alpha bytes.
expect 10.20.30.0 [pick make image! [2x2 10.20.30] 4]
expect 10.20.30.40 [first make image! [1x1 10.20.30.40]]
two: make image! [2x1 #{0102030A0B0C} #{00FF}]
expect 1.2.3.0 [pick two 1]
expect 10.11.12.255 [pick two 2]
expect #{0102030A0B0C} [two/rgb]
expect #{00FF} [two/alpha]
expect #{FF010203000A0B0C} [two/argb]

; Access by index from the position, by 0-based column x row, and by path.
poke img 2 255.0.0
expect 255.0.0.0 [img/2]
expect 255.0.0.0 [img/1x0]
img/0x1: 0.0.255.128
expect 0.0.255.128 [pick img 4]
expect 0.0.255.128 [pick next next next img 1]
expect none [pick img 7]
expect none [pick img 3x0]
expect none [pick img -1x0]
expect-error 'script 'out-of-range [poke img 7 1.2.3]
expect-error 'script 'out-of-range [img/5x5: 1.2.3]
expect-error 'script 'invalid-arg [poke img 1 "red"]

; Positions: at and skip take integers or pairs; length? counts what is left.
expect 5 [index? at img 1x1]
expect 2 [length? at img 1x1]
expect 5 [index? skip img 1x1]
expect 6 [index? back tail img]
expect 0 [length? tail img]
expect true [tail? at img 100]
expect 1 [index? at img -5]

; foreach sets each word to a pixel; past the last pixel, none.
seen: copy []
foreach p img [append seen p]
expect 6 [length? seen]
expect [255.255.255.0 255.0.0.0 255.255.255.0 0.0.255.128 255.255.255.0 255.255.255.0] [seen]
pairs: copy []
foreach [a b c c2] img [append/only pairs reduce [a c2]]
expect [[255.255.255.0 0.0.255.128] [255.255.255.0 #(none)]] [pairs]
n: 0 forall img [n: n + 1]
expect 6 [n]
expect 1 [index? img]

; copy takes the region from the position's pixel to the bottom-right
; corner, /part a size, a pixel count (one row) or a second position.
expect 3x2 [size-of copy img]
expect 2x1 [size-of copy at img 1x1]
corner: copy/part at img 1x0 2x2
expect 2x2 [corner/size]
expect [255.0.0.0 255.255.255.0 255.255.255.0 255.255.255.0] [collect [foreach p corner [keep p]]]
expect 4x1 [size-of copy/part img 4]
expect 0.0.255.128 [pick copy/part img 4 4]
expect 2x1 [size-of copy/part img at img 2x1]
expect 3x2 [size-of copy/part img tail img]
expect-error 'script 'invalid-refine-arg [copy/part img "x"]
; A copy is a new image: changing it leaves the original alone.
c: copy img
poke c 1 1.1.1
expect 255.255.255.0 [pick img 1]

; Equality compares size and pixels; same? the very value.
expect true [equal? copy img img]
expect false [equal? c img]
expect false [same? copy img img]
expect true [same? img img]

; Mold writes the construction, whole whatever the position: do gives
; the same image back.
expect "make image! [2x1 #{0102030A0B0C} #{00FF}]" [mold two]
expect "make image! [2x1 #{0102030A0B0C} #{00FF}]" [mold next two]
expect "make image! [1x1 #{FFFFFF}]" [mold make image! 1x1]
expect true [equal? img do mold img]
expect 0x0 [size-of make image! 0x0]
expect 0 [length? make image! 0x5]

; Bad specs and sizes beyond the limit are errors.
expect-error 'script 'bad-make-arg [make image! "x"]
expect-error 'script 'bad-make-arg [make image! [1x1 "x"]]
expect-error 'script 'bad-make-arg [make image! []]
expect-error 'script 'bad-to-arg [to image! 1]
expect-error 'script 'out-of-range [make image! 70000x1]
expect-error 'script 'out-of-range [make image! 20000x20000]
expect-error 'script 'out-of-range [make image! -1x2]
; The error names the size as given.
foreach size [-1x2 -1x-1 70000x1] [expect size [get in try [make image! size] 'arg1]]
expect-error 'script 'invalid-path [img/nothing]
