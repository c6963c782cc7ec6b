Zep [Title: "Replacing every match in a long text"]
s: make string! 0
repeat i 300000 [append s "ab-"]
replace/all s "-" "+=+"
replace/all s "ab" "x"
print length? s
print copy/part s 12
