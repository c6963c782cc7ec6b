Zep [
	Title: "Texts compare and hash with case folded: ASCII, the Latin-1 range and wide texts alike"
]

; Each row: two texts and whether they are equal (any case), then the sign
; of the case-insensitive order. Between Z and a lie [ \ ] ^ _ and `,
; which fold to themselves.
foreach [a b same order] reduce [
	"abc" "ABC" true 0
	"abc" "abd" false -1
	"Zebra" "apple" false 1
	"[" "a" false 1
	"_" "Z" false 1
	"`" "A" false 1
	"éclair" "ÉCLAIR" true 0
	"ÿ" "Ÿ" true 0
	"µ" "Μ" true 0
	"naïve" "NAÏVE" true 0
	"ab" "abc" false -1
	"" "" true 0
][
	expect same [equal? a b]
	expect same [equal? b a]
	expect order [case [a < b [-1] a > b [1] true [0]]]
	expect negate order [case [b < a [-1] b > a [1] true [0]]]
]

; Case-sensitive comparison keeps the case.
expect false [strict-equal? "abc" "ABC"]
expect true ["abc" == "abc"]

; Keys of a map are found in any case, in one-byte and wider texts.
m: make map! []
foreach key ["Alpha" "éclair" "ÿ" "Ωmega" "under_score"] [put m key length? key]
foreach [key expected] ["ALPHA" 5 "alpha" 5 "ÉCLAIR" 6 "Ÿ" 1 "ωMEGA" 5 "UNDER_SCORE" 11] [
	expect expected [select m key]
]
expect none [select m "under-score"]
expect 5 [length? m]
