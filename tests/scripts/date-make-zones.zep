Zep [
	Title: "make and to date! from a block: the zone part"
]

; make checks its fields: a zone must lie within what a date holds
; (-15:45 to +15:45); to takes the zone time modulo 16 hours.
foreach [spec made] [
	[1 1 2020 10:00 15:45]     1-Jan-2020/10:00+15:45
	[1 1 2020 10:00 -15:45]    1-Jan-2020/10:00-15:45
	[1 1 2020 10 0 0 15]       1-Jan-2020/10:00+15:00
	[1 1 2020 10 0 0 -5 30]    1-Jan-2020/10:00-5:30
][
	expect made compose [make date! (reduce [spec])]
	expect made compose [to date! (reduce [spec])]
]
foreach spec [
	[1 1 2020 10:00 16:00]
	[1 1 2020 10:00 -16:00]
	[1 1 2020 10:00 100:00]
	[1 1 2020 10 0 0 16]
][
	expect-error 'script 'bad-to-arg compose [make date! (reduce [spec])]
]
expect 1-Jan-2020/10:00+1:00 [to date! [1 1 2020 10:00 17:00]]

; A zone or a time that is not a finite number is no date.
foreach spec reduce [
	reduce [1 1 2020 10:00 1:00 / 0]
	reduce [1 1 2020 10:00 negate 1:00 / 0]
	reduce [1 1 2020 10:00 0:00 / 0]
	reduce [1 1 2020 1:00 / 0]
	reduce [1 1 2020 10 0 0.0 / 0]
][
	expect-error 'script 'bad-to-arg [make date! spec]
	expect-error 'script 'bad-to-arg [to date! spec]
]
