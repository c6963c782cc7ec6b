Zep [
	Title: "Face change propagation: the trace lines of system/view/debug?"
]

f: make face! [type: 'field]
fnt: make font! []
p: make para! []
system/view/debug?: true
f/size: 3x1
f/text: "12"
f/state: reduce [none 0 none false]
append f/text "3"
fnt/size: 10
p/align: 'left
system/view/debug?: false
f/size: 4x1
