Zep [Title: "The debugger's stacks after a throw or an error left blocks and calls early"]

; The throw out of F's loop and the error in ATTEMPT skip the ends of the
; blocks and calls they leave: once @stop turns the display on, the stack
; shows H's call and its own values only, and the parents H alone.
system/tools/options/debug/show-parents?: true
f: func [] [catch [loop 1 [throw 1]]]
g: func [] [attempt [1 / 0]]
h: func [] [@stop 2]
debug/later [f g h]
expect [] [system/tools/fun-stk]
