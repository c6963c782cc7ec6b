Zep [Title: "load-csv, to-csv and the csv codec record"]

; Reading lines: LF, CR LF and CR ends, with or without a final one.
foreach text ["a,b^/c,d" "a,b^/c,d^/" "a,b^M^/c,d^M^/" "a,b^Mc,d"] [
	expect [["a" "b"] ["c" "d"]] [load-csv text]
]
expect [] [load-csv ""]
expect [[{x"y,^/z} "b"] ["" ""]] [load-csv {"x""y,^/z",b^/,}]
; A quote inside a plain value, and an unclosed quote, are ordinary characters.
expect [[{a"b} {"c}]] [load-csv {a"b,"c}]
; A blank line is a line of one empty value.
expect [["a"] [""] ["b"]] [load-csv "a^/^/b"]

; Headers, records and columns.
text: "name,age^/Bob,30^/Ann,25^/"
m: load-csv/header text
expect map! [type? m]
expect ["name" "age"] [words-of m]
expect ["Bob" "Ann"] [select m "name"]
records: load-csv/header/as-records text
expect 2 [length? records]
expect "25" [select records/2 "age"]
expect ["A" "B"] [words-of first load-csv/as-records "1,2^/3,4"]
expect ["A" "B" "C"] [words-of load-csv/as-columns "1,2,3"]
expect ["1" "3"] [select load-csv/as-columns "1,2^/3,4" "A"]
expect ["a" "b" "c" "d"] [load-csv/flat "a,b^/c,d"]

; Errors: returned, except a header with no data after it, which is raised.
expect "Data are not aligned" [get in load-csv "a,b^/c" 'arg1]
expect "Cannot use /flat and /header refinements together" [get in load-csv/flat/header "a" 'arg1]
expect "Cannot use /as-columns and /as-records refinements together" [
	get in load-csv/as-columns/as-records "a" 'arg1
]
expect "Cannot use /flat and /as-records refinements together" [get in load-csv/flat/as-records "a" 'arg1]
foreach text ["" "a,b" "a,b^/"] [expect-error 'user 'message [load-csv/header text]]
; Text after a closing quote is reported rather than dropped.
expect "Invalid CSV data at line 2" [get in load-csv {a,b^/"x"y,z} 'arg1]

; Options.
expect [["abc" "x"]] [load-csv/trim {  "abc"  ,x}]
expect [["abc" "x"]] [load-csv/trim {" abc ",x}]
expect [["a" "b;c"]] [load-csv/with "a;^"b;c^"" #";"]
expect [["a,b" "c"]] [load-csv/quote "'a,b',c" #"'"]
; A delimiter of several characters: a part of it is an ordinary character.
expect [["a" "b:c" "d"] ["e" "f" "g"]] [load-csv/with "a::b:c::d^/e::f::g" "::"]

; Writing.
expect "a,b^/c,d^/" [to-csv [["a" "b"] ["c" "d"]]]
expect {"c d","e,f","x""y",z^/} [to-csv [["c d" "e,f" {x"y} "z"]]]
expect {"a;b";c,d^/} [to-csv/with [["a;b" "c,d"]] ";"]
expect "a,b,c^/1,2,^/3,,4^/" [to-csv reduce [make map! [a 1 b 2] make map! [a 3 c 4]]]
expect "1,2,3^/4,5,6^/" [to-csv/skip [1 2 3 4 5 6] 3]
expect "Data are not aligned" [get in to-csv/skip [1 2 3 4 5 6] 4 'arg1]
expect "Data are not aligned" [get in to-csv [[1 2] [3]] 'arg1]
expect "1,2,3^/" [to-csv [1 2 3]]
expect "x,y^/1,3^/2,4^/" [to-csv make map! ["x" ["1" "2"] "y" ["3" "4"]]]
expect "Data are not aligned" [get in to-csv make map! ["x" ["1" "2"] "y" ["3"]] 'arg1]
; A bare CR is quoted, so that it reads back.
expect {"a^Mb",c^/} [to-csv [["a^Mb" "c"]]]
expect [["a^Mb" "c"]] [load-csv to-csv [["a^Mb" "c"]]]
; A delimiter of several characters, both ways.
table: [["a:b" "c" "d::e"] ["1" "2" "3"]]
expect table [load-csv/with to-csv/with table "::" "::"]
expect {'a,b',c^/} [to-csv/quote [["a,b" "c"]] #"'"]
expect "" [to-csv []]
; A line of one empty value is quoted, so that it is not a blank line.
expect {a^/""^/''^/} [rejoin [to-csv [["a"] [""]] to-csv/quote [[""]] #"'"]]
expect ",^/" [to-csv [["" ""]]]

; Column names.
ctx: context? first find body-of :load-csv 'reader
expect "BA" [ctx/next-column-name "AZ"]
expect "AAA" [ctx/next-column-name "ZZ"]
expect "B" [ctx/next-column-name #"A"]
expect ["A" "B" "C"] [ctx/make-header 3]
expect ["A"] [ctx/make-header 0]

; The context's settings: a ragged last line, a trailing empty value.
ctx/strict?: false
expect [["a" "b"] ["c"]] [load-csv "a,b^/c"]
expect reduce ["b" none] [select load-csv/as-columns "a,b^/c" "B"]
ctx/strict?: true
ctx/ignore-empty?: true
expect [["a" "b"] ["c" "d"]] [load-csv "a,b,^/c,d"]
ctx/ignore-empty?: false

; The codec record.
codec: select system/codecs 'csv
expect "CSV codec" [codec/title]
expect [%.csv] [codec/suffixes]
expect "1,2^/" [codec/encode [1 2] none]
expect [["1" "2"]] [codec/decode to binary! "1,2"]
