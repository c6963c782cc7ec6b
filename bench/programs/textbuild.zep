Zep [Title: "Text built from reduced pieces"]
s: make string! 0
repeat i 300000 [append s form reduce ["item" i / 2 "of" i]]
print length? s
