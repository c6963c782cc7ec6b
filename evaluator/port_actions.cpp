#include "evaluator/port_actions.h"

#include "datatypes/port.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/url.h"
#include "evaluator/actions.h"
#include "evaluator/library_calls.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::port_actions {

namespace {

// The port made from the URL's parts into result; false when the URL does
// not parse. With open, the port's open action runs with the flags (1 new,
// 2 read, 4 write, 8 seek) and its answer is the result. Allocates.
bool make_port(const Cell* url, bool open, uint32_t flags, const Cell* allow, Cell* result) {
    // The library call answers in the current frame's result slot: keep
    // what is there and put it back afterwards.
    Cell* saved = stack::push(stack::base());
    Cell* argument = stack::push(url);
    Cell parser = natives::library_function(nullptr, "decode-url");
    const Cell* arguments[] = {argument};
    natives::call_library(&parser, "decode-url", arguments, 1);
    Cell* parts = stack::push(stack::base());
    *stack::base() = *saved;
    if (cell_type(parts) != type_id::object) {
        stack::pop(3);
        return false;
    }
    Cell* port = stack::push_slot();
    port::make(port, parts, type_id::port);
    if (open) {
        auto open_port =
            reinterpret_cast<OpenFn>(actions::get_action(type_id::port, port, action_slot::open));
        Cell* opened = open_port(port, flags & 1, flags & 2, flags & 4, flags & 8, allow);
        *port = *opened;
    }
    *result = *port;
    stack::pop(4);
    return true;
}

Cell* read(Cell* port, const Cell* part, const Cell* seek, bool binary, bool lines, bool info,
           const Cell* as) {
    auto read_port =
        reinterpret_cast<ReadFn>(actions::get_action(type_id::port, port, action_slot::read));
    return read_port(port, part, seek, binary, lines, info, as);
}

Cell* write(Cell* port, const Cell* data, bool binary, bool lines, bool info, bool append,
            const Cell* part, const Cell* seek, const Cell* allow, const Cell* as) {
    auto write_port =
        reinterpret_cast<WriteFn>(actions::get_action(type_id::port, port, action_slot::write));
    return write_port(port, data, binary, lines, info, append, part, seek, allow, as);
}

} // namespace

void install() {
    url::make_port = &make_port;
    url::port_read = &read;
    url::port_write = &write;
}

void forget() {
    url::make_port = nullptr;
    url::port_read = nullptr;
    url::port_write = nullptr;
}

} // namespace zep::port_actions
