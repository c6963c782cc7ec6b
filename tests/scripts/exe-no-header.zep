; A script without a Zep header is refused: the error names the file.
; expect-status: 254
print "no header"
print 1 + 2
