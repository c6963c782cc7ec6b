Zep [
	Title: "reverse of a tuple or a pair honours /part and /skip as on a series"
]

foreach [code result] [
	[reverse 1.2.3.4.5]                 5.4.3.2.1
	[reverse/part 1.2.3.4.5 2]          2.1.3.4.5
	[reverse/part 1.2.3.4.5 0]          1.2.3.4.5
	[reverse/part 1.2.3.4.5 -3]         1.2.3.4.5
	[reverse/part 1.2.3.4.5 99]         5.4.3.2.1
	[reverse/skip 1.2.3.4.5.6 2]        5.6.3.4.1.2
	[reverse/skip 1.2.3.4.5.6 6]        1.2.3.4.5.6
	[reverse/part/skip 1.2.3.4.5.6 4 2] 3.4.1.2.5.6
	[reverse 1x2]                       2x1
	[reverse/part 1x2 1]                1x2
	[reverse/skip 1x2 2]                1x2
][
	expect result code
]
foreach [code id] [
	[reverse/part 1.2.3 1.5]    invalid-refine-arg
	[reverse/skip 1.2.3.4 3]    invalid-refine-arg
	[reverse/skip 1.2.3.4 0]    out-of-range
	[reverse/skip 1x2 3]        invalid-refine-arg
][
	expect-error 'script id code
]
