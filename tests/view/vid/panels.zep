Zep [
	Title: "Nested panels"
	Purpose: {A panel inside a panel inside the window: the inner button
	is placed by all three offsets and a click on it reaches its actor.}
]

system/view/platform/mouse-event?: true
clicked: none
view [
	title "Panels"
	text "outer"
	outer: panel 34x6 [
		text "middle"
		inner: panel 20x3 [
			button "Inner" [clicked: 'inner unview]
		]
	]
]
print ["clicked:" clicked]
