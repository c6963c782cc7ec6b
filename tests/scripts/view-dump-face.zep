Zep [
	Title: "dump-face: one line per face, children indented four blanks a level"
]

tree: make face! [type: 'window offset: 0x0 size: 30x10 text: "A window title longer than twenty" pane: reduce [
	make face! [type: 'panel offset: 1x1 size: 10x5 options: [style: group] pane: reduce [
		make face! [type: 'button offset: 0x0 size: 6x1 text: "OK" color: 1.2.3]
	]]
	make face! [type: 'text offset: 1x7 size: 8x1]
]]
expect true [same? tree dump-face tree]
dump-face make face! [type: 'base]
