Zep [
	Title: "The memory report of stats/show"
]

; Frames as blocks of free, used and total, or as a flat block of them.
show-memory-stats [[] [[1 2 3] [10 20 30]] [5000000 7] 123456789 12]
show-memory-stats [[4448 5552 10000] [] [] 1234567890 1]
