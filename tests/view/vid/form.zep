Zep [
	Title: "A form: two fields and OK/Cancel"
	Purpose: {Tab moves between the fields and buttons, Enter on a button
	clicks it, Esc closes the window. What the form leaves is printed.}
]

answer: none
view [
	title "Form"
	text "Name:" name: field 20 focus
	return
	text "Age:" age: field 20
	return
	button "OK" [answer: 'ok unview]
	button "Cancel" [answer: 'cancel unview]
]
print ["answer:" answer "name:" mold name/text "age:" mold age/data]
