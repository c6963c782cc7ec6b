Zep [Title: "A malformed directive: its report, then the process ends"]
; expect-status: 1
print "before"
#if true 5
print "not reached"
