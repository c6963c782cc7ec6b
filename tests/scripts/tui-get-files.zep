Zep [Title: "The directory lister of the terminal requesters"]
; in-temp-dir

make-dir %empty/
make-dir %full/
make-dir %full/sub-a/
make-dir %full/sub-b/
foreach name [%notes.txt %main.zep %lib.zep %README %.hidden.txt] [
	write append copy %full/ name "x"
]
get-files: :TUI-helpers/get-files

; Folders: the parent entry first, then only the folders; files: only the
; files. The order after ../ is the listing's.
expect [%../] [get-files/dir %empty/ none]
expect [] [get-files %empty/ none]
listed: get-files/dir %full/ none
expect %../ [first listed]
expect [%sub-a/ %sub-b/] [sort next listed]
expect [%.hidden.txt %lib.zep %main.zep %notes.txt %README] [sort get-files %full/ none]

; Filters keep the files whose suffix they hold; a file without a suffix
; is never kept by a filter; folders ignore the filters.
expect [%lib.zep %main.zep] [sort get-files %full/ [%.zep]]
expect [%.hidden.txt %lib.zep %main.zep %notes.txt] [sort get-files %full/ [%.zep %.txt]]
expect [] [get-files %full/ []]
expect [%../ %sub-a/ %sub-b/] [head sort next get-files/dir %full/ [%.zep]]

; A folder given without its closing slash is still read as a folder.
expect [%lib.zep %main.zep] [sort get-files %full [%.zep]]
expect [%../ %sub-a/ %sub-b/] [head sort next get-files/dir %full none]

; A folder that cannot be listed raises to the caller.
expect-error 'access 'cannot-open [get-files %missing/ none]
