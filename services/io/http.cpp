// HTTP and HTTPS requests for url! values through libcurl.
//
// libcurl (with the TLS and protocol libraries it brings) is loaded on the
// first request rather than linked: a script that never talks to the network
// does not pay for mapping and relocating it at start-up. The headers of
// libcurl4-openssl-dev give the types; the functions come from dlsym.
//
// Environment: ZEP_CA_BUNDLE names a file of trusted certificates used in
// place of the system's bundle; ZEP_HTTP_TIMEOUT (seconds, default 30) is
// both the connect time-out and how long a transfer may stall.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <strings.h>

#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/url.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"
#include "services/io/file_io.h"
#include "services/io/io_support.h"

namespace zep::simple_io {

namespace {

struct Curl {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* handle);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

// The library's entry points, loaded once; null when it is not installed.
const Curl* curl() {
    static Curl entries{};
    static int state = 0; // 0 not tried, 1 loaded, -1 missing
    if (state != 0) return state > 0 ? &entries : nullptr;
    state = -1;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    auto find = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
        return slot != nullptr;
    };
    if (!find(entries.global_init, "curl_global_init") ||
        !find(entries.easy_init, "curl_easy_init") ||
        !find(entries.easy_setopt, "curl_easy_setopt") ||
        !find(entries.easy_perform, "curl_easy_perform") ||
        !find(entries.easy_getinfo, "curl_easy_getinfo") ||
        !find(entries.easy_cleanup, "curl_easy_cleanup") ||
        !find(entries.slist_append, "curl_slist_append") ||
        !find(entries.slist_free_all, "curl_slist_free_all"))
        return nullptr;
    if (entries.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    state = 1;
    return &entries;
}

long timeout_seconds() {
    const char* text = std::getenv("ZEP_HTTP_TIMEOUT");
    long seconds = text ? std::strtol(text, nullptr, 10) : 0;
    return seconds > 0 ? seconds : 30;
}

// What a transfer collects.
struct Response {
    std::string body;
    std::string headers; // the header lines of the last response only
    bool too_large = false;
    // Stall detection: when the bytes moved last changed.
    long timeout = 30;
    curl_off_t moved = -1;
    timespec last{};
};

double seconds_since(const timespec& then) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - then.tv_sec) +
           static_cast<double>(now.tv_nsec - then.tv_nsec) / 1e9;
}

// Ends a transfer (non-zero answer) when no byte moved either way for the
// time-out: an exact stall test, where an average speed would let a
// transfer that started well hang on for long.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* response = static_cast<Response*>(user);
    if (received + sent != response->moved) {
        response->moved = received + sent;
        clock_gettime(CLOCK_MONOTONIC, &response->last);
        return 0;
    }
    return seconds_since(response->last) > static_cast<double>(response->timeout) ? 1 : 0;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<Response*>(user);
    size_t n = size * count;
    if (response->body.size() + n > memory::max_size_for(1)) {
        response->too_large = true;
        return 0; // ends the transfer
    }
    response->body.append(data, n);
    return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<Response*>(user);
    size_t n = size * count;
    // A status line starts a new response (after a redirect or a 100).
    if (n >= 5 && std::string(data, 5) == "HTTP/") response->headers.clear();
    response->headers.append(data, n);
    return n;
}

// A header name or value as text: a word's spelling, a string's text, any
// other value formed. A line break in it would smuggle in more headers.
std::string header_text(const Cell* value, bool name) {
    uint8_t type = cell_type(value);
    std::string text;
    if (name && type_set::is_any_word(type)) {
        text = symbol::utf8_text(value::word_symbol(value));
    } else if (type_set::is_any_string(type)) {
        text = string::utf8_of(value);
    } else {
        Cell* held = stack::push(value);
        Cell* out = stack::push_slot();
        value::set_none(out);
        string::make_at(out, 32);
        if (auto form = actions::slot_as<FormFn>(cell_type(held), action_slot::form))
            form(held, out, INT32_MAX);
        text = string::utf8_of(out);
        stack::pop(2);
    }
    if (text.find_first_of("\r\n") != std::string::npos || (name && text.empty()))
        error::fire(error::Category::script, "invalid-arg", value);
    return text;
}

// The request's header lines, in block order (pairs of name and value), or
// the three defaults. "Expect:" keeps libcurl from waiting on a 100 reply.
std::vector<std::string> header_lines(const Cell* headers) {
    std::vector<std::string> lines;
    if (!headers) {
        lines = {"Content-Type: application/x-www-form-urlencoded", "Accept-Charset: UTF-8",
                 "User-Agent: Mozilla/5.0 (X11; Linux x86_64)"};
    } else {
        Cell* block = stack::push(headers);
        int32_t count = block::length(block);
        int32_t start = static_cast<int32_t>(block::head_cell(block) - block::cell_at(block, 0));
        for (int32_t i = 0; i + 1 < count; i += 2) {
            Cell name = *block::cell_at(block, start + i);
            Cell value = *block::cell_at(block, start + i + 1);
            std::string line = header_text(&name, true);
            line += ": ";
            line += header_text(&value, false);
            lines.push_back(std::move(line));
        }
        stack::pop(1);
        // libcurl would add a form Content-Type to a body: only the headers
        // given are sent.
        bool typed = false;
        for (const std::string& line : lines)
            typed = typed || strncasecmp(line.c_str(), "Content-Type:", 13) == 0;
        if (!typed) lines.push_back("Content-Type:");
    }
    lines.push_back("Expect:");
    return lines;
}

std::string method_text(const Cell* method) {
    std::string text = symbol::utf8_text(value::word_symbol(method));
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Sets the result cell to the body as asked.
void set_body(const std::string& body, bool binary, bool lines, Cell* result) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    Cell* cell;
    if (lines && !binary) {
        cell = split_lines(bytes, body.size());
    } else {
        cell = stack::push_slot();
        value::set_none(cell);
        auto length = static_cast<uint32_t>(body.size());
        if (binary) {
            binary::load_at(bytes, length, cell);
        } else {
            string::load_encoded(bytes, length, cell, string::encoding::utf8);
        }
    }
    *result = *cell;
    stack::pop(1);
}

struct Handle {
    const Curl* api;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    ~Handle() {
        if (headers) api->slist_free_all(headers);
        if (easy) api->easy_cleanup(easy);
    }
};

} // namespace

bool request_url(const Cell* url, const Cell* method, const Cell* headers, const Cell* body,
                 bool binary, bool lines, bool info, Cell* result) {
    // Everything that can raise or allocate is gathered before the transfer.
    std::string verb = method_text(method);
    std::string address = url::encode_bytes(string::utf8_of(url), url::mode::url);
    std::vector<std::string> lines_out = header_lines(headers);
    bool with_body = verb != "GET" && verb != "HEAD" && body && cell_type(body) != type_id::none;
    std::string payload;
    if (with_body) {
        uint8_t type = cell_type(body);
        if (type == type_id::binary) {
            payload.assign(reinterpret_cast<const char*>(binary::head_pointer(body)),
                           binary::length_at(body));
        } else if (type == type_id::string) {
            payload = string::utf8_of(body);
        } else {
            error::fire(error::Category::script, "invalid-arg", body);
        }
    }
    const Curl* api = curl();
    if (!api) return false;
    Handle handle{api};
    handle.easy = api->easy_init();
    if (!handle.easy) return false;
    for (const std::string& line : lines_out) {
        curl_slist* grown = api->slist_append(handle.headers, line.c_str());
        if (!grown) return false;
        handle.headers = grown;
    }
    Response response;
    CURL* easy = handle.easy;
    long timeout = timeout_seconds();
    api->easy_setopt(easy, CURLOPT_URL, address.c_str());
    api->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    api->easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    api->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    response.timeout = timeout;
    api->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
    api->easy_setopt(easy, CURLOPT_XFERINFODATA, &response);
    api->easy_setopt(easy, CURLOPT_HTTPHEADER, handle.headers);
    api->easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    api->easy_setopt(easy, CURLOPT_WRITEDATA, &response);
    api->easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    api->easy_setopt(easy, CURLOPT_HEADERDATA, &response);
    if (const char* bundle = std::getenv("ZEP_CA_BUNDLE"); bundle && *bundle)
        api->easy_setopt(easy, CURLOPT_CAINFO, bundle);
    if (verb == "GET") {
        api->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        api->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (verb != "POST") api->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
        if (with_body || verb == "POST") {
            api->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(payload.size()));
            api->easy_setopt(easy, CURLOPT_POSTFIELDS, payload.data());
        }
    }
    if (api->easy_perform(easy) != CURLE_OK) {
        if (response.too_large) fire_too_large();
        return false;
    }
    long status = 0;
    api->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (!info) {
        set_body(response.body, binary, lines, result);
        return true;
    }
    Cell* block = block::push_new(3);
    Cell code;
    value::set_integer(&code, static_cast<int32_t>(status));
    block::append_value(block, &code);
    Cell* map = parse_headers(response.headers);
    block::append_value(block, map);
    stack::pop(1);
    Cell* body_cell = stack::push_slot();
    value::set_none(body_cell);
    set_body(response.body, binary, lines, body_cell);
    block::append_value(block, body_cell);
    stack::pop(1);
    *result = *block;
    stack::pop(1);
    return true;
}

} // namespace zep::simple_io
