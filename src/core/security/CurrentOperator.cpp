/*
 * Holds the one operator state of the process, created empty on first use.
 */
#include "core/security/CurrentOperator.h"

namespace sd {

CurrentOperatorState& CurrentOperator() {
    static CurrentOperatorState state;
    return state;
}

} // namespace sd
