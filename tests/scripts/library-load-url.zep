Zep [Title: "load and do of URLs: status, MIME types, the thru-cache"]
; with-http
; in-temp-dir

site: to url! get-env "ZEP_TEST_HTTP"

; A status other than 200 loads as none; a body no codec claims is code.
expect none [load site/status/404]
expect [a b] [load site/lines]
expect 3 [do load site/code]

; A codec is chosen by the Content-Type of the response; /as reads the
; bytes and hands them to the codec under that key.
put system/codecs 'octets make object! [
	title: "" name: 'Octets mime-type: [application/octet-stream] suffixes: []
	encode: func [value where][value]
	decode: func [data][reduce ['octets length? data]]
]
expect [octets 256] [load site/binary]
expect [octets 5] [load/as site/code 'octets]

; do of a URL runs the script with its header; the thru-cache keeps a copy.
expect "remote" [do site/script]
make-dir %cache/
system/options/thru-cache: append copy what-dir %cache/
expect 3 [do-thru site/code]
expect true [exists? path-thru site/code]
expect [1 + 2] [load-thru site/code]
