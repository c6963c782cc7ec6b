Zep [
	Title: "Evaluator errors: the id each raises and the first line of its report"
]

; Each row: code, the error's id, the first line the report prints.
f: func [a /r b] [a]
o: make object! [a: 1]
foreach [code id line] [
	[nope]                   no-value      "*** Script Error: nope has no value"
	[do [a:]]                need-value    "*** Script Error: a: needs a value"
	[do [+ 1]]               no-op-arg     "*** Script Error: + operator is missing an argument"
	[f]                      no-arg        "*** Script Error: f is missing its a argument"
	[f/q 1]                  no-refine     "*** Script Error: f has no refinement called q"
	[f/r/r 1 2]              dup-refine    "*** Script Error: duplicate refinement usage in: f/r/r"
	[apply :f [1 2]]         bad-refine    "*** Script Error: invalid refinement value: 2"
	[func [x 1] []]          bad-func-def  "*** Script Error: invalid function definition: [x 1]"
	[do make path! []]       empty-path    "*** Script Error: cannot evaluate an empty path value"
	[do to path! [1 a]]      word-first    "*** Script Error: path must start with a word: 1/a"
	[nope/x]                 unset-path    "*** Script Error: nope is unset in path nope/x"
	[o/b]                    unset-path    "*** Script Error: b is unset in path o/b"
	[o/(1)]                  invalid-path  "*** Script Error: cannot access 1 in path o/(1)"
	[f/x: 1]                 invalid-path-set "*** Script Error: unsupported type in f/x: set-path"
	[:f/x]                   invalid-path-get "*** Script Error: unsupported type in :f/x get-path"
][
	expect-error 'script id code
	text: form try code
	expect line [copy/part text find text #"^/"]
]

; Deep recursion of functions, of do, of parens and of paths is an error
; that try catches, and evaluation goes on after it.
deep: make object! [via-path: does [deep/via-path]]
r: func [n] [r n + 1]
d: [do d]
p: func [] [((p))]
foreach code [[r 1] [do d] [p] [deep/via-path]] [
	expect-error 'internal 'stack-overflow code
]
expect 3 [1 + 2]
