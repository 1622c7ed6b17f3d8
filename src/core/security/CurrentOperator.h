#pragma once

#include <QString>

namespace sd {

// Fixed by a successful login for the rest of the run.
struct CurrentOperatorState {
    QString Number;        // the operator number as typed in the operator box
    QString LoginPassword; // the password exactly as typed at login, or as last changed since
};

CurrentOperatorState& CurrentOperator();

} // namespace sd
