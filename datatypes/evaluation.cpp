#include "datatypes/evaluation.h"

namespace zep::evaluation {

Hooks hooks{};

} // namespace zep::evaluation
