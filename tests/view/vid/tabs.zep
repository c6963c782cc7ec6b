Zep [
	Title: "Tab panels"
	Purpose: {A tab panel of two pages; the key 2 selects the second page
	through the panel's selected, Esc closes the window.}
]

view [
	title "Tabs"
	tabs: tab-panel 30x6 select 1 [
		"One" [text "first page"]
		"Two" [text "second page"]
	]
	on-key [if event/key = #"2" [tabs/selected: 2 link-tabs-to-parent tabs]]
]
print ["selected:" tabs/selected]
