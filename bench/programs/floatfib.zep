Zep [Title: "Recursive calls on floats"]
ffib: func [n [float!]] [either n < 2.0 [n] [(ffib n - 1.0) + (ffib n - 2.0)]]
print to integer! ffib 32.0
