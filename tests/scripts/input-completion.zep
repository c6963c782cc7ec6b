Zep [
	Title: "Input completion: words, paths and files"
]
; in-temp-dir

complete: func [line [string!] console? [logic!]] [
	zep-complete-ctx/complete-input line console?
]
; The whole line a console completion leaves, and where its cursor goes.
completed: func [result [block!] /local first-candidate] [
	first-candidate: first result
	reduce [head first-candidate index? first-candidate]
]

; Words: every word with a value that begins with the text; the common part
; comes first when the console asks.
expect [word "print" "prin"] [head complete tail "pri" false]
expect ["prin" 5] [completed complete tail "pri" true]
expect ["prin" "print"] [next complete tail "pri" true]
expect ["recycle" 8] [completed complete tail "recyc" true]
; A word that is complete offers nothing (the editor then inserts the Tab).
expect [] [complete tail "recycle" true]
expect [] [complete tail "" true]
expect [] [complete tail "zzqqxx" true]
; After a delimiter and in the middle of a line.
expect ["x: recycle 1" 11] [completed complete at "x: recyc 1" 9 true]
expect ["[recycle]" 9] [completed complete at "[recyc]" 7 true]

; Paths: fields of objects, refinements of functions, accessors of types.
expect ["system/console" 15] [completed complete tail "system/con" true]
expect ["append/only" 12] [completed complete tail "append/on" true]
expect [path "part" "only" "dup"] [head complete tail "append/" false]
d: 1-Jan-2000
expect ["d/yearday" 10] [completed complete tail "d/yeard" true]
expect [] [complete tail "no-such-word/x" true]
expect [] [complete tail "system/no-such-field/x" true]

; Files: names in the current folder or the folder typed (a fresh one: the
; script's own folder holds the script).
make-dir %files
change-dir %files
write %alpha.txt ""
write %alpine.txt ""
make-dir %sub
write %sub/beta.txt ""
expect ["%alp" 5] [completed complete tail "%al" true]
expect ["alpha.txt" "alpine.txt"] [next complete tail "%al" true]
expect ["%alpha.txt" 11] [completed complete tail "%alph" true]
expect ["%sub/beta.txt" 14] [completed complete tail "%sub/b" true]
expect ["%./" 4 "alpha.txt"] [reduce [head first r: complete tail "%./" true length? r second r]]
expect [] [complete tail "%" true]
expect [] [complete tail "%missing/x" true]
