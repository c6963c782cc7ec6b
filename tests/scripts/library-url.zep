Zep [
	Title: "URL parser, URL encoding and the scheme registry"
]

fields: func [o] [
	reduce [o/scheme o/user-info o/host o/port o/path o/target o/query o/fragment]
]

; Decoding: every component, and the forms the grammar allows.
foreach [url expected] reduce [
	http://us%65r:pw@host.com:8080/a/b/file.txt?q=1&r=%41#fr%20ag
		['http "user:pw" "host.com" 8080 %/a/b/ %file.txt "q=1&r=A" "fr ag"]
	http://host
		['http none "host" none none none none none]
	"file:///abs/path"
		['file none "" none %/abs/ %path none none]
	mailto:john@example.com
		['mailto none none none %./ %"john@example.com" none none]
	"http://H%41ST/x%2Fy/z%20w"
		['http none "HAST" none %/x/y/ %"z w" none none]
	"http://[::1]:80/"
		['http none "[::1]" 80 %/ none none none]
	"http://%5B::1%5D/"
		['http none "[::1]" none %/ none none none]
	"ldap://[2001:db8::7]/c=GB?objectClass?one"
		['ldap none "[2001:db8::7]" none %/ %c=GB "objectClass?one" none]
	"urn:oasis:names:tc:docbook:dtd:xml:4.1.2"
		['urn none none none %./ %"oasis:names:tc:docbook:dtd:xml:4.1.2" none none]
	"foo://example.com:8042/over/there?name=ferret#nose"
		['foo none "example.com" 8042 %/over/ %there "name=ferret" "nose"]
	"tel:+1-816-555-1212"
		['tel none none none %./ %+1-816-555-1212 none none]
	"s:/"
		['s none none none %/ none none none]
	"s:"
		['s none none none none none none none]
	"s://h?"
		['s none "h" none none none "" none]
	"s://h#"
		['s none "h" none none none none ""]
	"s://h/a/"
		['s none "h" none %/ %a/ none none]
	"a+b-c.d://x"
		['a+b-c.d none "x" none none none none none]
][
	expect reduce expected compose [fields decode-url (url)]
]
o: decode-url http://host/x
expect http://host/x [o/ref]
expect "http://h/" [get in decode-url "http://h/" 'ref]
expect [scheme user-info host port path target query fragment ref] [reflect o 'words]

; Texts the grammar does not match.
foreach url [
	"//x/y" "/x" "" "1http://x" "http://host:123456/" "http://a b/" "http://x/%zz"
	"http://x/%4" "http://x/a b" "http://x/^^" "http://x/[" "http://u@v@h/" {"http://x"}
	"s://h:/p"
][
	expect none compose [decode-url (url)]
]
e: url-parser/parse-url/throw-error "bad url"
expect error! [type? e]
expect [user "URL error: bad url"] [reduce [e/type e/arg1]]
expect none [url-parser/parse-url "bad url"]

; The captures are cleared at each call.
decode-url "http://u@h:1/p?q#f"
decode-url "s:x"
expect [#(none) #(none) #(none) "x" #(none) #(none)] [
	reduce with-parser: bind [=user-info =host =port =path =query =fragment] url-parser
]

; Encoding writes what decoding read; the %./ path is left out.
foreach url [
	http://user:pw@host.com:8080/a/b/file.txt?q=1#frag
	http://host
	http://host/
	mailto:john@example.com
	ftp://ftp.is.co.za/rfc/rfc1808.txt
	"file:///abs/path"
	"foo://example.com:8042/over/there?name=ferret#nose"
][
	expect to url! url [encode-url decode-url url]
]
expect http://h:80 [encode-url make object! [
	scheme: 'http user-info: none host: "h" port: 80 path: none target: none
	query: none fragment: none
]]
; user-info and port are written only with a host.
expect s:p [encode-url make object! [
	scheme: 's user-info: "u" host: none port: 1 path: none target: %p
	query: none fragment: none
]]
expect 'script [get in try [encode-url make object! [scheme: 'http]] 'type]

; The scheme registry.
expect block! [type? system/schemes]
count: length? system/schemes
spec: make object! [name: 'zep-test title: "Test" info: none actor: none awake: none]
register-scheme spec
expect count + 2 [length? system/schemes]
expect spec [select system/schemes 'zep-test]
register-scheme make spec [title: "Other"]
expect count + 2 [length? system/schemes]
expect "Test" [get in select system/schemes 'zep-test 'title]
