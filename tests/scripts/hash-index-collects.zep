Zep [
	Title: "hash indexes that grow or are copied while node compaction runs"
	Purpose: {
		A map or hash! whose index is full grows it on the next new key,
		a copy of one copies its index, and listing or molding a map grows
		a result. Here the map's or hash!'s nodes sit in a sparse node
		frame, and what the edit allocates is large enough to collect
		first: a collection may empty that frame, and the edit must go on
		with the nodes where they are then, with every key still found.
	}
]

collections: does [system/state/GC/series-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]
; An index of 262144 buckets (a map made from 100000 pairs, a hash! from
; 200000 items) grows at its 201851st key, to arrays of 2 MB, which collect.
; A full map or hash! is made afresh where a key is added to it, so that
; its block has room for the key; a copy of one is enough elsewhere.
pairs: make block! 200000
repeat i 100000 [append pairs i append pairs i * 2]
items: make block! 200000
repeat i 200000 [append items i]
full-map: func [/local m] [
	m: make map! pairs
	repeat i 101850 [put m 100000 + i 2 * (100000 + i)]
	m
]
full-hash: func [/local h] [
	h: make hash! items
	repeat i 1850 [append h 200000 + i]
	h
]
map-full: full-map
hash-full: full-hash

; Each case: what t starts as (made while nothing collects), the edit, and
; what must hold after it (every 11th key is looked up).
foreach [init edit checks] [
	[full-map] [put t 0 0] [
		[201851 = length? t]
		[0 = select t 0]
		[bad: 0 repeat i 18350 [k: i * 11 if k * 2 <> select t k [bad: bad + 1]] bad = 0]
	]
	[copy map-full] [r: copy t] [
		[201850 = length? r]
		[bad: 0 repeat i 18350 [k: i * 11 if k * 2 <> select r k [bad: bad + 1]] bad = 0]
		[put r 0 0 none? select t 0]
	]
	[copy map-full] [r: words-of t] [
		[201850 = length? r]
		[[1 2 201850] = reduce [r/1 r/2 last r]]
	]
	[copy map-full] [r: mold t] [
		[r = mold t]
		[not none? find r "201850 403700"]
	]
	[full-hash] [append t 0] [
		[201851 = length? t]
		[201851 = index? find t 0]
		[bad: 0 repeat i 18350 [k: i * 11 if k <> index? find t k [bad: bad + 1]] bad = 0]
	]
	[copy hash-full] [r: copy t] [
		[201850 = length? r]
		[bad: 0 repeat i 18350 [k: i * 11 if k <> index? find r k [bad: bad + 1]] bad = 0]
	]
][
	collected: false
	; A frame is emptied only once it has been stable for a few collections:
	; the tries move that moment through the edit.
	repeat k 12 [
		; t is made between two runs of garbage, so that its node frame is
		; nearly empty once the garbage is gone.
		recycle/off
		g1: fill 20000
		t: do init
		r: none
		g2: fill 2000
		recycle/on
		g1: g2: none
		loop k - 1 [recycle]
		before: collections
		do edit
		if collections > before [collected: true]
		foreach check checks [expect true check]
	]
	expect true [collected]
	t: r: none
]
