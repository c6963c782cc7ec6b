Zep [
	Title: "Conversions to blocks keep their source across a collection"
	Purpose: {
		to block! and to hash! of a value that is not a block (a binary, a
		vector) make the new block first; that allocation may collect and
		renumber the source's node, which must be followed. Each case places
		the source where compaction moves it; the collector-torture build
		(time scale 20), which collects at every allocation, also checks that
		a compaction happened while the conversion ran. Elsewhere the
		allocation seldom collects, and only the results are checked.
	}
]

scale: get-env "ZEP_TEST_TIME_SCALE"
torture?: all [scale  20 <= to integer! scale]
cycles: does [system/state/GC/nodes-cycles]
fill: func [n /local b] [b: make block! n loop n [append b make block! 0] b]

foreach [make-source convert expected] reduce [
	[copy #{0102030405}]                  :to-hash   make hash! [#{0102030405}]
	[copy #{0102030405}]                  :to-block  [#{0102030405}]
	[make vector! [integer! 32 [1 2 3]]]  :to-hash   make hash! [1 2 3]
	[make vector! [integer! 32 [1 2 3]]]  :to-block  [1 2 3]
][
	moved: 0
	repeat k 12 [
		recycle/off
		g1: fill 20000
		source: do make-source
		g2: fill 2000
		recycle/on
		g1: g2: none
		loop k - 1 [recycle]
		before: cycles
		result: convert source
		if cycles > before [moved: moved + 1]
		expect expected [result]
	]
	if torture? [assert [moved > 0]]
]
