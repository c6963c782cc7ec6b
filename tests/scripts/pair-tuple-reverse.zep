Zep [
	Title: "reverse of a tuple or a pair honours /part and /skip as on a series"
]

five: 10.20.30.40.50
three: 10.20.30
foreach [code result] [
	[reverse 10.20.30.40.50]                  50.40.30.20.10
	[reverse/part five 2]                     20.10.30.40.50
	[reverse/part five 0]                     10.20.30.40.50
	[reverse/part five -3]                    10.20.30.40.50
	[reverse/part five 99]                    50.40.30.20.10
	[reverse/skip 10.20.30.40.50.60 2]        50.60.30.40.10.20
	[reverse/skip 10.20.30.40.50.60 6]        10.20.30.40.50.60
	[reverse/part/skip 10.20.30.40.50.60 4 2] 30.40.10.20.50.60
	[reverse 1x2]                             2x1
	[reverse/part 1x2 1]                      1x2
	[reverse/skip 1x2 2]                      1x2
][
	expect result code
]
foreach [code id] [
	[reverse/part three 1.5]                  invalid-refine-arg
	[reverse/skip 10.20.30.40 3]              invalid-refine-arg
	[reverse/skip 10.20.30.40 0]              out-of-range
	[reverse/skip 1x2 3]                      invalid-refine-arg
][
	expect-error 'script id code
]
