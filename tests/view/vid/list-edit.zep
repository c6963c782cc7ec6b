Zep [
	Title: "A text list whose items are taken away"
	Purpose: {Remove takes the first item, Clear all of them, Add appends
	one: the list shows what is left as soon as the button is clicked. A
	click below the last item picks nothing.}
]

system/view/platform/mouse-event?: true
picked: none
view [
	items: text-list 12x4 data ["apple" "banana" "cherry"] on-change [picked: event/picked]
	return
	button "Remove" [remove items/data]
	button "Clear" [clear items/data]
	button "Add" [append items/data "damson"]
	button "Done" [unview]
]
print ["items:" mold items/data "picked:" picked]
