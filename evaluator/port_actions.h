// The URL layer's way to ports: reads, writes and opens of URLs whose
// scheme is not http make a port from the URL's parts (url-parser/parse-url)
// and call the port's action, which its actor does or refuses.
#pragma once

namespace zep::port_actions {

// Installs the URL layer's port hooks; forget removes them.
void install();
void forget();

} // namespace zep::port_actions
