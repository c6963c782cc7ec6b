Zep [Title: "Parsing a few megabytes of text"]
text: make string! 0
repeat i 200000 [append text reduce ["key" i "=value" i * 7 ";"]]
pairs: 0
total: 0
parse text [any [copy key to "=" skip copy value to ";" skip (pairs: pairs + 1 total: total + length? value)]]
print length? text
print pairs
print total
