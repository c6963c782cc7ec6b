Zep [
	Title: "The debug handler and do-actor's trace, with system/view/debug? on"
]

button: make face! [type: 'button]
button/actors: make object! [on-click: func [face event] [print "actor ran" none]]
system/view/awake make event! [type: 'click face: button offset: 3x4]
print "-- debug on"
system/view/debug?: true
system/view/awake make event! [type: 'click face: button offset: 3x4 flags: [shift]]
system/view/awake make event! [type: 'key face: button key: #"a"]
system/view/debug?: false
print "-- debug off"
system/view/awake make event! [type: 'click face: button]
