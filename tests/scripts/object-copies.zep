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

; A copy's functions: a parameter or local named as a field stays the
; function's own, the other words name the copy's fields.
shadow: make object! [x: 1 y: 2 f: func [x /local y] [y: 10 x + y] g: func [] [x + y]]
sh2: make shadow [x: 100]
expect [15 15 3 102 2 2] [reduce [shadow/f 5 sh2/f 5 shadow/g sh2/g shadow/y sh2/y]]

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

; Copies of a short prototype share its word list until one of them gains
; a word: words, values, bindings and changed marks stay each object's own,
; also when the prototype is set after the copies were made.
pt: make object! [x: 0 y: 0]
q1: make pt [x: 1 z: 3]
q2: make pt [y: 2]
q3: copy q2
q3/x: 30
pt/y: 5
pw: make pt [w: 4]
q4: make pw []
expect [[x y] [x y w] [x y z] [x y] [x y] [x y w]] [
	reduce [words-of pt words-of pw words-of q1 words-of q2 words-of q3 words-of q4]
]
expect [[0 5] [0 5 4] [1 0 3] [0 2] [30 2] [0 5 4]] [
	reduce [values-of pt values-of pw values-of q1 values-of q2 values-of q3 values-of q4]
]
expect [1 2 30 2 3] [
	reduce [get first words-of q1 get second words-of q2 get first words-of q3 get in q2 'y
		get last words-of q1]
]
expect [[y] [] [] [] [x] []] [
	reduce [reflect pt 'changed reflect pw 'changed reflect q1 'changed reflect q2 'changed
		reflect q3 'changed reflect q4 'changed]
]
expect [[x: 30 y: 2] 32 #(true)] [reduce [body-of q3 do bind [x + y] q3 same? q3 context? first words-of q3]]
set words-of q2 [7 8]
expect [7 8 0 5 30 2 [x y] [y]] [
	reduce [q2/x q2/y pt/x pt/y q3/x q3/y reflect q2 'changed reflect pt 'changed]
]
obj: make object! [x: 1]
set 'obj/x 2
expect [[x] [x]] [reduce [reflect obj 'changed reflect copy obj 'changed]]

; Changed marks of objects of 32 words and more, the mark of a field past
; the 32nd set and copied as well.
big: make object! [a1: 1 a2: 2 a3: 3 a4: 4 a5: 5 a6: 6 a7: 7 a8: 8 a9: 9 a10: 10 a11: 11
	a12: 12 a13: 13 a14: 14 a15: 15 a16: 16 a17: 17 a18: 18 a19: 19 a20: 20 a21: 21 a22: 22
	a23: 23 a24: 24 a25: 25 a26: 26 a27: 27 a28: 28 a29: 29 a30: 30 a31: 31 a32: 32 a33: 33
	a34: 34 a35: 35]
b1: make big [a3: 0 a34: 0]
b1/a35: 1 b1/a2: 1 b1/a33: 1
b2: copy b1
b3: make b1 []
expect [[a2 a33 a35] [a2 a33 a35] [] [] 0 0 1 35 1] [
	reduce [reflect b1 'changed reflect b2 'changed reflect b3 'changed reflect big 'changed
		b1/a3 b1/a34 b1/a35 big/a35 get last words-of b2]
]
edge: make object! [a1: 1 a2: 2 a3: 3 a4: 4 a5: 5 a6: 6 a7: 7 a8: 8 a9: 9 a10: 10 a11: 11
	a12: 12 a13: 13 a14: 14 a15: 15 a16: 16 a17: 17 a18: 18 a19: 19 a20: 20 a21: 21 a22: 22
	a23: 23 a24: 24 a25: 25 a26: 26 a27: 27 a28: 28 a29: 29 a30: 30 a31: 31 a32: 32]
e1: make edge []
e1/a32: 0 e1/a1: 0
e2: make e1 [a33: 33]
e2/a33: 1 e2/a31: 1
expect [[a1 a32] [a31 a33] [] 33 1 #(none)] [
	reduce [reflect e1 'changed reflect e2 'changed reflect edge 'changed length? words-of e2
		e2/a33 in edge 'a33]
]

; A change handler of a copy gets the copy's own word.
log: copy []
h: make object! [a: 1 on-change*: func [word old new] [append log reduce [word old new get word]]]
h1: make h [a: 2]
h2: make h []
h1/a: 3
h2/a: 4
set in h1 'a 5
expect [[a 2 3 3 a 1 4 4 a 3 5 5] 1 5 4] [reduce [log h/a h1/a h2/a]]

; One body made into copies again and again binds to each new copy, also
; after the body changes between makes or another prototype takes it.
pt: make object! [x: 0 y: 0 me: none z: none]
y: 'global-y
body: [x: n Y: n * 2 me: self z: y]
made: copy []
repeat n 3 [append made make pt body]
expect [[1 2 6] [2 4 4] [3 6 6] #(true)] [
	reduce [reduce [made/1/x made/1/y made/3/z] reduce [made/2/x made/2/y made/2/z]
		reduce [made/3/x made/3/y made/3/z] same? made/3/me made/3]
]
poke body 10 'x
n: 4
p4: make pt body
body/2: 'y
n: 5
p5: make pt body
expect [[4 8 4] [0 10 0] global-y] [reduce [reduce [p4/x p4/y p4/z] reduce [p5/x p5/y p5/z] y]]
pt2: make object! [z: 1 y: 1 x: 1 me: none]
p6: make pt2 body
p7: make pt body
expect [[1 10 1] [0 10 0] #(true) #(true)] [
	reduce [reduce [p6/x p6/y p6/z] reduce [p7/x p7/y p7/z] same? p6/me p6 same? p7/me p7]
]

; A copy keeps its values in its own record until it gains a word (made
; from it with a new word, or merged with another object): copies of
; copies, and words taken from them before, keep each object's values.
g0: make object! [a: 1 b: 2]
g1: make g0 [a: 3]
wa: in g1 'a
g1/b: 20
g2: make g1 [c: 4]
g3: make g1 make object! [d: 5 a: 6]
g4: copy g1
set wa 7
g2/a: 8
g4/b: 9
expect [[7 20] [8 20 4] [6 20 5] [3 9] [1 2] [a b] [a b c] [a b d]] [
	reduce [values-of g1 values-of g2 values-of g3 values-of g4 values-of g0 words-of g4
		words-of g2 words-of g3]
]

; Fields read through paths: objects of other layouts naming the same
; field in turn, fresh copies of one prototype, a copy that gained a word
; and one whose prototype did, also across a collection.
la: make object! [x: 1 y: 2]
lb: make object! [y: 20 x: 10 z: 30]
expect [1 10 2 20 1 10 30] [reduce [la/x lb/x la/y lb/y la/x lb/x lb/z]]
r0: make object! [x: 1 y: 2]
rs: collect [repeat n 3 [r: make r0 [x: n] keep r/x + r/y]]
r1: make r0 [x: 5]
r2: make r1 [w: 7]
r3: make r2 [x: 9]
expect [[3 4 5] 5 5 7 9 7 1] [reduce [rs r1/x r2/x r2/w r3/x r3/w r0/x]]
recycle
expect [5 2 7 9 2] [reduce [r1/x r1/y r2/w r3/x r3/y]]
r1/y: 8
expect [8 2 8] [reduce [r1/y r2/y (r1/y)]]

; A spec block whose other words were bound elsewhere between makes: the
; copies' fields are bound anew, the other words keep their new binding.
v: 1
sp: [x: v y: v + 1]
o1: make r0 sp
bind sp make object! [v: 50]
o2: make r0 sp
o3: make r0 sp
expect [[1 2] [50 51] [50 51] 1] [reduce [values-of o1 values-of o2 values-of o3 v]]
