Zep [
	Title: "Images in faces"
	Purpose: {A 2x4 image on a yellow face, two pixel rows to a cell at
	its own size: red over green, red over a transparent pixel, a
	transparent pixel over blue, and a fully transparent cell. The face
	starts twice as large; the button halves it (the image is scaled to
	the face again); Esc closes the window.}
]

picture: make image! [2x4 #{FF0000FF0000 00FF00000000 000000000000 0000FF000000} #{0000 00FF FFFF 00FF}]
view [
	title "Pictures"
	photo: base 4x4 255.255.0 picture
	button "Shrink" [photo/size: photo/size / 2]
]
print "closed"
