Zep [
	Title: "A window whose faces are all taken out"
	Purpose: {Empty clears the window's pane, focused face included: keys
	then go to the window itself, and Esc still closes it. The keys its
	on-key actor saw are printed.}
]

system/view/platform/mouse-event?: true
keys: copy ""
view [
	title "Emptied"
	on-key [append keys event/key]
	button "Empty" [clear face/parent/pane]
]
print ["keys:" mold keys]
