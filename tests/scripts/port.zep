Zep [
	Title: "port!: made from URL parts through the scheme registry; actions go to the actor"
]

; A scheme must be registered before a port of it can be made.
expect-error 'access 'unknown-scheme [make port! decode-url ftp://host/file]
expect-error 'access 'no-scheme [make port! make object! [scheme: none ref: ftp://x]]
expect-error 'script 'bad-make-arg [make port! 1]

register-scheme make system/standard/scheme [name: 'ftp title: "File transfer"]
p: make port! decode-url ftp://user@host:21/dir/file.txt
expect port! [type? p]
expect [spec scheme actor awake state data extra] [words-of p]
expect "host" [p/spec/host]
expect 21 [p/spec/port]
expect %file.txt [p/spec/target]
expect "File transfer" [p/scheme/title]
expect none [p/actor]

; A scheme without a native actor does no port action: the port refuses it.
foreach code [[read p] [write p "x"] [open p] [close p] [query p] [append p 1] [clear p]] [
	expect-error 'access 'no-port-action code
]

; URLs of other schemes than http go through a port of their scheme.
expect-error 'access 'no-port-action [read ftp://host/x]
expect-error 'access 'no-port-action [write ftp://host/x "data"]
expect-error 'access 'no-port-action [open ftp://host/x]
expect-error 'access 'unknown-scheme [read zz://host/x]
