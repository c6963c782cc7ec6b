// The library functions whose bodies run, and which code is their own.
#include "evaluator/library_code.h"

#include <algorithm>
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

// The series nodes of a body's code: the body and every block, paren or path
// nested in it. Library bodies are searched on every function a script makes
// and on every error, and most searches fail: a script's code is no part of
// the body of do-file, which encloses it, and searching that body took
// thousands of instructions each time. A search that fails has met every
// node, so they are kept per body, sorted, until the next collection (which
// alone frees or renumbers nodes) or until no library body runs.
struct BodyNodes {
    Ref body = 0;
    uint32_t collection = 0;
    std::vector<Ref> nodes;
};
constexpr int cached_bodies = 4;
BodyNodes body_nodes[cached_bodies];
int next_replaced = 0;

const BodyNodes* cached_nodes(Ref body) {
    for (const BodyNodes& entry : body_nodes)
        if (entry.body == body && entry.collection == memory::collections_done) return &entry;
    return nullptr;
}

// Whether the target is nested in the block, depth first, each series
// looked into once (a block may hold itself); every node met is noted, and
// the notes are what tells a series met before.
bool holds(Ref block, Ref target, int depth, std::vector<Ref>& met) {
    if (depth >= max_depth) return false;
    const Cell* cells = node_cells(block);
    uint32_t count = node_cell_count(block);
    for (uint32_t i = 0; i < count; ++i) {
        if (!is_code_type(cell_type(&cells[i]))) continue;
        Ref inner = value::series_node(&cells[i]);
        if (inner == target) return true;
        if (std::find(met.begin(), met.end(), inner) != met.end()) continue;
        met.push_back(inner);
        if (holds(inner, target, depth + 1, met)) return true;
    }
    return false;
}

// Whether the code is part of the body of the library function.
bool is_body_code(const LibraryBody& entry, const Cell* code) {
    if (!code || !is_code_type(cell_type(code))) return false;
    const Cell* body_cell = function::more_cell(entry.function, function::more::body);
    if (cell_type(body_cell) != type_id::block) return false;
    Ref body = value::series_node(body_cell);
    Ref target = value::series_node(code);
    if (body == target) return true;
    if (const BodyNodes* cached = cached_nodes(body))
        return std::binary_search(cached->nodes.begin(), cached->nodes.end(), target);
    BodyNodes& fresh = body_nodes[next_replaced];
    fresh.body = 0;
    fresh.nodes.clear();
    if (holds(body, target, 0, fresh.nodes)) return true;
    next_replaced = (next_replaced + 1) % cached_bodies;
    fresh.body = body;
    fresh.collection = memory::collections_done;
    std::sort(fresh.nodes.begin(), fresh.nodes.end());
    return false;
}

} // namespace

void enter_library_body(const Cell* function, const Cell* name) {
    bodies.push_back({function, name, current_expression});
}

void leave_library_body() {
    bodies.pop_back();
    if (bodies.empty())
        for (BodyNodes& entry : body_nodes) entry.body = 0;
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
