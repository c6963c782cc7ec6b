// The type table's families against the typesets the library defines: the
// C++ code and the language must group the types alike.
#include <string>

#include "datatypes/registry.h"
#include "runtime/type_table.h"
#include "tests/evaluator/control_fixture.h"

namespace zep::testing {
namespace {

using TypeFamilies = ControlTest;

// The family's members as `to block!` of a typeset molds them, in id order.
std::string molded_members(uint16_t family) {
    std::string out = "[";
    for (int type = 1; type < type_rows; ++type) {
        if (!type_table::in(static_cast<uint8_t>(type), family)) continue;
        if (out.size() > 1) out += ' ';
        const char* name = datatype::type_table[type].name;
        out += name ? name : "(unnamed)";
    }
    return out + "]";
}

TEST_F(TypeFamilies, MatchTheLibraryTypesets) {
    namespace f = type_table::family;
    struct Case {
        const char* typeset;
        uint16_t family;
    };
    for (const Case& c :
         {Case{"any-string!", f::any_string}, Case{"any-list!", f::any_list},
          Case{"any-path!", f::any_path}, Case{"any-block!", f::any_block},
          Case{"any-word!", f::any_word}, Case{"number!", f::number}, Case{"series!", f::series}}) {
        EXPECT_EQ(eval(std::string("to block! ") + c.typeset), molded_members(c.family))
            << c.typeset;
    }
}

} // namespace
} // namespace zep::testing
