Zep [
	Title: "A rich-text face laid out from a rich-text dialect block"
	Purpose: {Bold, italic, underlined and struck runs, colours, a backdrop
	and a path style over two lines; Esc closes the window, and the face's
	text and range block are printed.}
]

coral: 255.95.95
leaf: 95.215.95
sky: 0.0.175
gold: 255.215.0
view [
	title "Rich text"
	notes: rich-text 48x2 38.38.38 data [
		b "Bold" /b ", " <i> "italic" </i> ", " underline ["underlined"] " and " s "struck" /s "^/"
		coral ["coral"] ", " leaf ["leaf"] ", " bg sky "on sky" /bg " and " b/i/gold ["gold"]
	]
]
print ["text:" mold notes/text]
print ["data:" mold/flat notes/data]
