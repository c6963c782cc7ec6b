Zep [
	Title: "The terminal backend's objects"
	Purpose: {
		system/view/platform, the view engine's only way to the terminal
		backend, and TUI-helpers, the backend's way back to the library.
		The backend stores its routines into these fields at every start
		and fills version, build and product; the library functions (init,
		get-current-screen, all-windows-closed?, refresh-screens and the
		helpers) are assigned by the files that define them. The field
		order is binding.
	}
]

system/view/platform: make object! [
	mouse-event?: false
	make-null-handle: fetch-all-screens: get-current-screen: all-windows-closed?: none
	refresh-screens: get-screen-size: size-text: on-change-facet: update-text: none
	update-font: update-para: destroy-view: detach-image: update-view: none
	refresh-window: redraw: show-window: make-view: draw-image: draw-face: none
	do-event-loop: exit-event-loop: request-font: request-file: request-dir: none
	text-box-metrics: update-scroller: set-dark-mode: support-dark-mode?: toggle-GPU: none
	init: version: build: product: none
]

TUI-helpers: make object! [
	check-color-support: focused?: widget-data: set-face-ui: none
	make-progress-ui: make-text-list-ui: make-checkbox-ui: make-radio-ui: none
	get-files: request-file: request-dir: none
]
