Zep [Title: "Library functions that print: probe, ??, parse-trace, quit"]

x: also 1 probe 2
probe x
probe [a "b" 1.5]
?? x
?? no-such-word-here
o: context [v: "t"]
?? o/v
?? system/version
probe parse-trace "ab" ["a" "b"]
probe parse-trace/case "A" ["a"]
probe parse-trace/part "ab" ["a"] 1
quit/return 3
print "not reached"
; expect-status: 3
