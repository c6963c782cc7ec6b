Zep [
	Title: "Preprocessor"
]

expand-directives: func [code [block! paren!] /clean][code]
