Zep [
	Title: "A button that puts a text in a field and hands it the focus"
	Purpose: {Fill replaces the field's text and gives the field the
	focus: what is typed next goes after the new text, whether Fill was
	clicked or pressed with Enter.}
]

system/view/platform/mouse-event?: true
view [
	name: field 20 "abc" focus
	return
	button "Fill" [name/text: copy "replaced" set-focus name]
	button "Done" [unview]
]
print ["name:" mold name/text]
