Zep [Title: "Macro errors and errors in directive code: their reports"]
; in-temp-dir
; Each case runs as its own script, since a report ends the expansion.
zep: system/options/boot
cases: [
	"#macro bad: func [/ref][1] x"
	"#macro [] func [s e][1]"
	"#macro nov: func [][()] nov"
	"#if append/zz [] 1 [a]"
	"#macro integer! func [[manual] s e][1] 5"
]
foreach text cases [
	write %case.zep append copy "Zep []^/" text
	out: copy ""
	status: call/output rejoin [zep " case.zep"] out
	prin out
	print ["status" status]
]
delete %case.zep
