Zep [Title: "String building"]
s: make string! 0
repeat i 3000000 [append s "abc"]
print length? s
