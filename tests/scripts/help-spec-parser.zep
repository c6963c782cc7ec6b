Zep [Title: "The function-spec parser and the help helpers"]

parse-spec: :help-ctx/func-spec-ctx/parse-func-spec

; A spec with only a doc string.
spec: parse-spec ["Just a doc"]
expect "Just a doc" [spec/desc]
expect none [spec/attr]
foreach field [params refinements locals returns] [expect [] [get in spec field]]

; Every part of a spec, and the forms of parameter names kept as written.
spec: parse-spec [
	[catch trace] "Doc" a [integer!] "The a" :b 'c [any-type!]
	/only /part "Part" len [integer!] "Length" 
	return: [block!] "Result"
	/local x y
]
expect [catch trace] [spec/attr]
expect [a b c] [collect [foreach p spec/params [keep to word! select p 'name]]]
expect [word! get-word! lit-word!] [collect [foreach p spec/params [keep type?/word select p 'name]]]
expect [integer!] [select first spec/params 'type]
expect "The a" [select first spec/params 'desc]
assert [new-line? find first spec/params 'type]
expect none [select second spec/params 'type]
expect 2 [length? spec/refinements]
expect /only [select first spec/refinements 'name]
expect none [select first spec/refinements 'desc]
expect [] [select first spec/refinements 'params]
expect "Part" [select second spec/refinements 'desc]
expect [len] [collect [foreach p select second spec/refinements 'params [keep select p 'name]]]
expect [return [block!] "Result"] [reduce [select spec/returns 'name select spec/returns 'type select spec/returns 'desc]]
expect [x y] [spec/locals]

; Nothing after /local is taken for a refinement or a return entry.
spec: parse-spec [a /local b /ref c return: [integer!]]
expect [] [spec/refinements]
expect [] [spec/returns]
expect [b] [spec/locals]

; A function is read through its spec; results of earlier calls stay as
; they were.
first-spec: parse-spec :append
second-spec: parse-spec [x]
expect [series value] [collect [foreach p first-spec/params [keep select p 'name]]]
expect 3 [length? first-spec/refinements]
expect 1 [length? second-spec/params]

; Specs that do not match: a value of another type among the parameters,
; return: without a type block.
expect none [parse-spec [a 10 b]]
expect none [parse-spec [a return: "no type"]]
expect none [parse-spec [[bogus-attribute] a]]

; A type block that is not made of datatypes and typesets is reported and
; kept, and never evaluated: neither its parens nor the functions its words
; name are run.
ran: false
side-effect: func [] [ran: true integer!]
clear help-ctx/output-buffer
spec: parse-spec [a [(ran: true integer!)] b [side-effect] c [function! [x]] d [integer! number!] e [no-such-type!]]
expect false [ran]
expect [(ran: true integer!)] [select first spec/params 'type]
expect [no-such-type!] [select last spec/params 'type]
expect {Looks like we have a bad type spec: [(ran: true integer!)]
Looks like we have a bad type spec: [side-effect]
Looks like we have a bad type spec: [no-such-type!]
} [copy help-ctx/output-buffer]

; The helpers.
foreach [code result] [
	[a-an "integer!"] "an"
	[a-an/pre "integer!"] "an integer!"
	[a-an "block!"] "a"
	[a-an ""] "a"
	[ellipsize-at copy "abcdef" 5] "ab..."
	[ellipsize-at copy "abcde" 5] "abcde"
	[ellipsize-at copy "abcdef" 2] ".."
	[help-ctx/dot-str "Done."] "Done."
	[help-ctx/dot-str "Done"] "Done."
	[help-ctx/longest-word context [a: 1 bbb: 2 cc: 3]] "bbb"
	[help-ctx/longest-word context []] ""
	[help-ctx/func-spec-words :append] [series value]
	[help-ctx/func-spec-words/opt :append] [series value /part length /only /dup count]
	[help-ctx/func-spec-words/all func [a /b c return: [integer!] /local d] []] [a /b c return: /local d]
	[help-ctx/func-spec-words/opt func [a /b c return: [integer!] /local d] []] [a /b c]
	[help-ctx/value-is-type-str 42] "42 is an integer! value."
	[help-ctx/as-arg-col 'abc] "abc         "
	[help-ctx/as-col-1 "a-much-longer-word-than-15"] "a-much-longer-word-than-15"
] [
	expect result code
]

; help-string returns the one output buffer, cleared on each call.
first-text: help-string append
first-copy: copy first-text
second-text: help-string 42
assert [same? first-text second-text]
expect "42 is an integer! value.^/" [first-text]
assert [head? find first-copy "USAGE:"]

; A line wider than the console is cut to its width less one, ending
; "..."; a console of unknown size counts as none (width 120).
system/console/size: 30x10
text: help-string "append"
foreach line split text #"^/" [assert [29 >= length? line]]
assert [to logic! find text "..."]
system/console/size: 0x0
clear help-ctx/output-buffer
help-ctx/_print/fit append/dup copy "" "x" 200
expect 119 [length? first split help-ctx/output-buffer #"^/"]

; Errors of what help calls reach the caller.
expect-error 'script 'unset-path [help-string no-such-object/field]
