Zep [Title: "Debug, profile and trace put their options back however the code ends"]

opts: system/tools/options
opts/debug/show-stack?: false

; An error in the traced code travels on, after the options are restored.
expect-error 'math 'zero-divide [profile/by [1 / 0] 'name]
expect 'count [opts/profile/sort-by]
expect-error 'math 'zero-divide [debug [1 / 0]]
expect false [opts/debug/active?]
expect false [opts/debug/show-stack?]
opts/trace/indent?: false
expect-error 'math 'zero-divide [trace [1 / 0]]
expect false [opts/trace/indent?]

; A throw passes through too, with its name.
expect 5 [catch/name [debug/later [throw/name 5 'out]] 'out]
expect false [opts/debug/active?]
expect 7 [catch [profile [throw 7]]]

; The code's value comes back from trace; debug and profile return unset.
expect 3 [trace [1 + 2]]
expect unset! [type? debug/later [1 + 2]]
expect unset! [type? profile [1 + 2]]

; Without a console size to count from, the debugger's width is 72.
system/console/size: 0x0
expect 70 [system/tools/calc-max 2]
system/console/size: 100x40
expect 98 [system/tools/calc-max 2]

; Tracing is off again afterwards, and the tools' stacks are empty.
expect false [tracing?]
expect [] [system/tools/fun-stk]
