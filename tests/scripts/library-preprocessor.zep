Zep [Title: "The preprocessor: directives and macros"]

; Each case and its result are loaded from text, so that this script's
; own expansion does not touch them; each expands from a clean state.
expanded: func [text [string!]][expand-directives/clean load/all text]

foreach [text expected] [
	"#if true [a b] #if false [a] c"              {a b c}
	"#if 1 = 1 [x]"                               {x}
	"#either none [a][b] #either 1 [a][b]"        {b a}
	"#switch 2 [1 [a] 2 [b] #default [c]]"        {b}
	"#switch 9 [1 [a] #default [c]]"              {c}
	"#switch 9 [1 [a]] z"                         {z}
	"#case [false [a] true [b]] #case [no [a]] z" {b z}
	"#do [n: 3] #if n = 3 [ok]"                   {ok}
	"#do keep [1 + 2] #do keep [[#if true [q]]]"  {3 #if true [q]}
	"#do keep [[]] x"                             {x}
	"#if config/OS = 'Linux [linux]"              {linux}
	"#macro incr: func [n][n + 1] incr incr 1"    {3}
	"#macro id: func [w][w] id foo"               {foo}
	"#macro two: func [a b][a + b] two 1 two 2 3" {6}
	"#macro integer! func [s e][s/1 * 10] 1 2 [3] (4)"  {10 20 [30] (40)}
	"#macro [some integer!] func [s e][length? copy/part s e] 1 2 3 x 4"  {3 x 1}
	"#macro ['foo] func [[manual] s e][remove s s] a foo b"  {a b}
	"#macro one: func [][1] #local [#macro two: func [][2] one two] one two"
		{1 2 1 two}
	"#process off #if true [a] #process on #if true [b]"  {#if true [a] b}
	"#process off #if true [a]"                  {#if true [a]}
	"routine [#if true [a]] [b] #system [#if true [c]] #system-global [#if 1 [d]]"
		{routine [#if true [a]] [b] #system [#if true [c]] #system-global [#if 1 [d]]}
	"(#if true [p]) [[#if true [deep]]]"         {(p) [[deep]]}
	"#do [x: 5] #macro getx: func [][x] getx"    {5}
	"#include-binary %f.bin #include-binary {g.bin} #include-binary 3"
		{read/binary %f.bin read/binary %g.bin #include-binary 3}
][
	expect load/all expected [expanded text]
]

; The state persists from one expansion to the next until a clean one.
expand-directives/clean load/all "#macro kept: func [][99]"
expect [99] [expand-directives load/all "kept"]
expect [kept] [expand-directives/clean load/all "kept"]

; Expression boundaries: functions take their arguments, operators extend,
; set-words pass their value on.
foreach [text count] [
	"add 1 2 3"            3
	"1 + 2 * 3 4"          5
	"a: b: 1 2"            3
	"append/only x y z"    3
	"not 1 = 2 3"          4
	"first [a] b"          2
][
	expect count [(index? preprocessor/fetch-next load/all text) - 1]
]

; A macro whose result is expanded again at the same place forever is
; stopped with an error; a long chain that ends, or a manual macro that
; shrinks the code each time, still expands in full. Reaching the limit
; takes 100,000 expansions each: the collector-torture build (time scale
; 20), which collects at every allocation, leaves the endless cases out and
; runs a shorter chain.
scale: get-env "ZEP_TEST_TIME_SCALE"
tortured: all [scale  20 <= to integer! scale]
unless tortured [
	foreach text [
		"#macro r: func [][[r]] r"
		"#macro r: func [n][reduce [quote r n + 1]] r 1"
		"#macro [integer!] func [[manual] s e][s] 1 2"
	][
		expect-error 'internal 'limit-hit [expand-directives/clean load/all text]
	]
]
expect [0] [
	expand-directives/clean load/all rejoin [
		"#macro down: func [n][either n > 0 [compose [down (n - 1)]][0]] down "
		either tortured [200] [20000]
	]
]
expect [x] [
	expand-directives/clean load/all "#macro [integer!] func [[manual] s e][remove s s] 1 2 x"
]
expand-directives/clean []
