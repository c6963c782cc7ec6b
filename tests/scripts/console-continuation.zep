; via-stdin
; Lines the console gathers until a value is closed: a raw string, a tag,
; a binary, a paren in a path, a point still open. A point closed on a
; later line cannot be mended: its syntax error comes at once, and the
; lines after it run as usual.
%%{x}%
y}%%
<a
>
#{00
11}
b: [10 20] b/(1 +
1)
(1,
2)
print "after the point"
[(3,
4)]
print "after the block"
(5,
