Zep [Title: "sort/compare with a function over series values, while the comparator allocates"]

; Each comparison makes new series, so collections run in the middle of a
; sort (every allocation in the torture build) and move what the records and
; the record blocks refer to.
words: ["pear" "fig" "apple" "kiwi" "banana" "date" "cherry" "elderberry"]
by-length: func [a b] [
	append/dup copy [] copy a 3
	(length? a) < length? b
]
expect ["fig" "pear" "kiwi" "date" "apple" "banana" "cherry" "elderberry"]
	[sort/compare/stable copy words :by-length]
expect ["elderberry" "banana" "cherry" "apple" "pear" "kiwi" "date" "fig"]
	[sort/compare/stable/reverse copy words :by-length]

; Whole records: the function gets blocks of the record's cells.
records: ["b" 2 "a" 2 "c" 1 "d" 3]
expect ["c" 1 "b" 2 "a" 2 "d" 3]
	[sort/skip/all/compare/stable copy records 2 func [x y] [
		append copy x "garbage"
		x/2 < y/2
	]]
; Without /all the function gets the first field; the records stay together.
expect ["d" 3 "c" 1 "b" 2 "a" 2]
	[sort/skip/compare/stable copy records 2 func [x y] [append copy "x" x x > y]]

; Integer and none answers, and nested sorts from inside a comparator.
expect [1 2 3] [sort/compare copy [3 1 2] func [a b] [b - a]]
expect [3 2 1] [sort/compare copy [2 3 1] func [a b] [a - b]]
expect [3 1 2] [sort/compare copy [3 1 2] func [a b] [0]]
expect [[1 2] [1 3] [2 1]] [
	sort/compare reduce [[2 1] [1 3] [1 2]] func [a b] [
		(first sort/compare copy a func [x y] [x < y]) < first sort copy b
		either a/1 = b/1 [a/2 < b/2] [a/1 < b/1]
	]
]

; An error or a throw from the comparator leaves the block whole.
b: copy words
expect-error 'math 'zero-divide [sort/compare b func [x y] [1 / 0]]
expect 8 [length? b]
expect sort copy words [sort copy b]
expect 'out [catch [sort/compare b func [x y] [throw 'out]]]
expect sort copy words [sort copy b]
