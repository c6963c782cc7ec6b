// The library functions whose bodies run, and which code is their own.
#include "evaluator/library_code.h"

#include <vector>

#include "evaluator/interp_internal.h"
#include "runtime/memory.h"
#include "runtime/value_make.h"

namespace zep::interp {

using namespace detail;

namespace {

// A library function whose body runs, and the call that entered it.
struct LibraryBody {
    const Cell* function;
    const Cell* name;
    CurrentExpression caller;
};
std::vector<LibraryBody> bodies;

// Deeper nesting than this in a library body is not searched.
constexpr int max_depth = 64;

bool is_code_type(uint8_t type) {
    return type == type_id::block || type == type_id::paren || type == type_id::path ||
           type == type_id::lit_path || type == type_id::set_path || type == type_id::get_path;
}

// Whether the series node is the block or one nested in it (each series
// looked into once: a block may hold itself).
bool holds(Ref block, Ref target, int depth, std::vector<Ref>& seen) {
    if (block == target) return true;
    if (depth >= max_depth) return false;
    const Cell* cells = node_cells(block);
    uint32_t count = node_cell_count(block);
    for (uint32_t i = 0; i < count; ++i) {
        if (!is_code_type(cell_type(&cells[i]))) continue;
        Ref inner = value::series_node(&cells[i]);
        if (inner == target) return true;
        bool met = false;
        for (Ref r : seen) met = met || r == inner;
        if (met) continue;
        seen.push_back(inner);
        if (holds(inner, target, depth + 1, seen)) return true;
    }
    return false;
}

// Whether the code is part of the body of the library function.
bool is_body_code(const LibraryBody& entry, const Cell* code) {
    if (!code || !is_code_type(cell_type(code))) return false;
    const Cell* body = function::more_cell(entry.function, function::more::body);
    if (cell_type(body) != type_id::block) return false;
    static std::vector<Ref> seen;
    seen.clear();
    return holds(value::series_node(body), value::series_node(code), 0, seen);
}

} // namespace

void enter_library_body(const Cell* function, const Cell* name) {
    bodies.push_back({function, name, current_expression});
}

void leave_library_body() {
    bodies.pop_back();
}

bool is_library_code(const Cell* code) {
    return !bodies.empty() && is_body_code(bodies.back(), code);
}

bool library_call_site(Cell* near, Cell* where) {
    // From the innermost body out, while the code is that body's own: the
    // call that entered it is the site, and its code is looked at next.
    const LibraryBody* site = nullptr;
    const Cell* code = current_expression.code;
    for (size_t i = bodies.size(); i > 0 && is_body_code(bodies[i - 1], code); --i) {
        site = &bodies[i - 1];
        code = site->caller.code;
    }
    if (!site) return false;
    if (site->caller.code) {
        *near = *site->caller.code;
        near->header = type_id::block;
        near->data1 = static_cast<uint32_t>(site->caller.position);
    } else {
        value::set_none(near);
    }
    if (cell_type(site->name) == type_id::word) {
        *where = *site->name;
        where->header = type_id::word;
    }
    return true;
}

} // namespace zep::interp
