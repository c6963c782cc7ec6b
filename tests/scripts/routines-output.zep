Zep [Title: "Routines: raw standard output and the last-line-feed flag"]

write-stdout "text^/"
write-stdout #{6279746573}
write-stdout 12
print last-lf?
prin "x"
print last-lf?
print last-lf?
prin ""
write-stdout #{}
print last-lf?
quit-return 3
print "not reached"
; expect-status: 3
