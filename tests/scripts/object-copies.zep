Zep [
	Title: "Objects made from prototypes"
	Purpose: {A copy of an object shares its word index with the prototype
	until either gains a word; every object keeps its own words, values
	and bindings, small or large, however the copies are made.}
]

proto: make object! [a: 1 b: 2 c: 3 d: 4 e: 5 f: 6]
c1: make proto [g: 7]
c2: copy proto
c3: make proto [a: 10 h: 8]
c4: make c3 [i: 9 a: 11]
c5: make c1 c4
expect [[a b c d e f] [a b c d e f g] [a b c d e f] [a b c d e f h] [a b c d e f h i]
	[a b c d e f g h i]] [
	reduce [words-of proto words-of c1 words-of c2 words-of c3 words-of c4 words-of c5]
]
expect [7 8 9 11 7 9 11 1 6] [reduce [c1/g c3/h c4/i c4/a c5/g c5/i c5/a proto/a c2/f]]
expect [#(none) #(none) #(none) #(none) h] [reduce [in c3 'g in c1 'h in proto 'g in c2 'i in c4 'h]]
expect 8 [get in c4 'h]

small: make object! [x: 1]
s1: make small [y: 2]
s2: make small [z: 3]
s3: make s1 [w: 4 x: 5]
expect [[x] [x y] [x z] [x y w] 5 2 1 #(none)] [
	reduce [words-of small words-of s1 words-of s2 words-of s3 s3/x s3/y s1/x in s2 'y]
]

; A spec block is bound to each new object in turn; functions are rebound.
point: make object! [x: 0 y: 0 sum: func [] [x + y]]
spec: [x: n y: n * 2]
points: collect [repeat n 3 [keep make point spec]]
expect [3 6 9] [collect [foreach p points [keep p/sum]]]
expect 3 [get first spec]
expect 0 [point/sum]

; A spec that adds a word after setting known ones: the words bound in the
; first pass keep that binding once the new word is added.
base: make object! [x: 0 y: 0 f: func [] [x + y]]
o: make base [x: 5 z: 7 g: func [] [x + z + f] h: [x z]]
expect [5 0 7 17 [5 7] 0] [reduce [o/x o/y o/z o/g reduce o/h base/x]]

; Copies of a prototype without change handlers, one adding on-change*:
; only that copy and the objects made from it call the handler.
log: copy []
plain: make object! [a: 1 b: 2]
p1: make plain [a: 3]
p2: make plain [a: 4 on-change*: func [word old new] [append log reduce [word old new]]]
p2/b: 5
p1/b: 6
p3: make p2 [a: 7]
p3/a: 8
p4: make plain []
p4/a: 9
expect [b 2 5 a 7 8] [log]

; A prototype holding series and a function: each object made from it gets
; its own copies of the series and the function bound to itself, and the
; blocks inside its spec (a self-containing one too) are bound to it.
shapes: make object! [name: "shape" tags: [a b] size: 1 area: func [] [0]]
sq: make shapes [size: 3 area: func [] [size * size] nested: [size (size + 1) [size]]]
append sq/tags 'c
append sq/name "!"
expect [["shape" [a b] 0] ["shape!" [a b c] 9 [3 4 [size]]]] [
	reduce [reduce [shapes/name shapes/tags shapes/area] reduce [sq/name sq/tags sq/area reduce sq/nested]]
]
looped: [a: 5 looped]
append/only looped looped
o2: make make object! [a: 0] looped
expect [5 #(true)] [reduce [o2/a same? o2 context? first looped]]

; Fields set on one object count as changed on that object alone; a new
; object starts with none changed.
sq/size: 4
c6: make sq []
expect [[size] [] [] 16] [reduce [reflect sq 'changed reflect shapes 'changed reflect c6 'changed c6/area]]
