Zep [
	Title: "A progress bar driven by a rate timer"
	Purpose: {Every 100 ms the bar grows by a tenth; when full, the window
	closes and the number of timer events is printed.}
]

ticks: 0
view [
	title "Progress"
	text "Working..."
	return
	bar: progress 22x1 0% rate 10 on-time [
		ticks: ticks + 1
		face/data: min 1.0 ticks / 10.0
		label/text: rejoin [ticks * 10 "%"]
		if ticks = 10 [unview]
	]
	label: text 6x1 "0%"
]
print ["ticks:" ticks "data:" bar/data]
