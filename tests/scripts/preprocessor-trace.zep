Zep [Title: "#trace prints each directive, macro call and result while the script expands"]
#trace on
#do [limit: 2]
#if limit = 2 [print "expanded"]
#macro twice: func [x][x * 2]
print twice 4
#macro ['marker] func [s e][[]]
marker
#trace off
#if true [print "untraced"]
