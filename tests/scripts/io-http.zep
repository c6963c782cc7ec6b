Zep [Title: "HTTP and HTTPS requests through url! values"]
; with-http

; The server (tests/scripts/http_fixture.py) answers /echo with the method,
; the Content-Type, User-Agent, Accept-Charset, X-Custom and X-Other request
; headers and the body, separated by "|".
site: to url! get-env "ZEP_TEST_HTTP"
secure: to url! get-env "ZEP_TEST_HTTPS"
defaults: "application/x-www-form-urlencoded|Mozilla/5.0 (X11; Linux x86_64)|UTF-8"
; The echo of a request with the default headers.
echoed: func [method body /local text] [
	text: copy method
	append text "|"
	append text defaults
	append text "|-|-|"
	append text body
	text
]

; read is a GET with the default headers; /lines and /binary shape the body.
expect echoed "GET" "" [read site/echo]
expect ["a" "b"] [read/lines site/lines]
expect binary! [type? read/lines/binary site/lines]
expect "é€" [read site/utf8]
expect 256 [length? read/binary site/binary]
expect #{00017F80FEFF} [
	bytes: read/binary site/binary
	rejoin-bytes: copy #{}
	foreach i [1 2 128 129 255 256] [append rejoin-bytes pick bytes i]
	rejoin-bytes
]
expect "part1part2part3" [read site/chunked]

; write: a plain body is a POST with the default headers.
expect echoed "POST" "a=1" [write site/echo "a=1"]
expect echoed "POST" "^@^A" [to string! write site/echo #{0001}]
; A request block: method, headers (name and value pairs), body; without
; a header block the default headers are sent.
expect "PUT|-|-|-|v|x|data" [write site/echo [put [X-Custom: "v" "X-Other" x] "data"]]
expect "PATCH|-|-|-|-|-|" [write site/echo [patch []]]
expect echoed "DELETE" "" [write site/echo [DELETE]]
expect echoed "GET" "" [write site/echo []]
expect "GET|-|-|-|-|-|" [write site/echo [get [] "ignored"]]
expect "" [write site/echo [head]]
expect echoed "POST" "" [write site/echo [post]]
; Headers may not carry line breaks (they would add headers of their own).
expect-error 'script 'invalid-arg [write site/echo [get [X-Custom "a^M^/X-Other: b"]]]
expect-error 'script 'invalid-arg [write site/echo ["get"]]
expect-error 'script 'invalid-arg [write site/echo [get "x"]]
expect-error 'script 'invalid-arg [write site/echo [post [] [body]]]
expect-error 'script 'invalid-arg [write site/echo 42]

; /info: status, header map, body; errors are answers, not failures.
info: read/info site/status/404
expect 404 [pick info 1]
expect map! [type? pick info 2]
expect "status 404" [pick info 3]
info: write/info site/status/500 [get]
expect 500 [pick info 1]
expect "status 500" [pick info 3]
; Redirects are followed; the headers are those of the last response.
info: read/info site/redirect
expect 200 [pick info 1]
expect "text/plain" [select pick info 2 'Content-Type]
expect echoed "GET" "" [pick info 3]
; A repeated header is a block in arrival order; a single one a string.
headers: pick read/info site/repeat 2
expect ["a=1" "b=2"] [headers/Set-Cookie]
expect "single" [headers/X-One]
expect ["ok"] [pick read/info/lines site/repeat 3]
expect #{6F6B} [pick read/info/binary site/repeat 3]
; Values start after the colon's blanks and keep their own colons; names
; compare without case.
headers: pick read/info site/odd 2
expect "value" [headers/X-Tight]
expect "a:b:c" [headers/X-Colon]
expect ["1" "2"] [select headers 'X-Case]
; Hostile header names make no words: malformed lines are dropped and
; the number of names is bounded.
headers: pick read/info site/many 2
expect "0" [headers/X-H0]
expect none [select headers 'Bad]
assert [(length? headers) <= 256]

; HTTPS with the certificate the fixture made and trusts for this run.
expect echoed "GET" "" [read secure/echo]
expect echoed "POST" "s" [write secure/echo "s"]

; Failures: nothing listening, a stalled transfer (the fixture sets a short
; time-out), an unknown scheme through the port layer.
expect-error 'access 'no-connect [read http://127.0.0.1:1/]
error: try [read site/stall]
expect 'no-connect [error/id]
expect site/stall [error/arg1]
expect-error 'internal 'not-done [read/part site/echo 2]
expect-error 'internal 'not-done [read/seek site/echo 2]
expect-error 'internal 'not-done [write/part site/echo "x" 2]
expect-error 'internal 'not-done [write/seek site/echo "x" 2]

; Certificates are verified: without the fixture's, its server is refused.
set-env "ZEP_CA_BUNDLE" ""
expect-error 'access 'no-connect [read secure/echo]
