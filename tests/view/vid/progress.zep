Zep [
	Title: "A progress bar driven by a rate timer"
	Purpose: {Every 100 ms the bar grows by a tenth; when full, the window
	closes and the number of timer events is printed. PROGRESS_RATE sets
	another number of steps a second (the screenshots take one).}
]

ticks: 0
rate: any [attempt [to integer! get-env "PROGRESS_RATE"] 10]
view compose/deep [
	title "Progress"
	text "Working..."
	return
	bar: progress 22x1 0% rate (rate) on-time [
		ticks: ticks + 1
		face/data: min 1.0 ticks / 10.0
		label/text: rejoin [ticks * 10 "%"]
		if ticks = 10 [unview]
	]
	label: text 6x1 "0%"
]
print ["ticks:" ticks "data:" bar/data]
