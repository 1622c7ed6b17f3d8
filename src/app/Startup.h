#pragma once

namespace sd {

// Creates the windows that live for the whole run, after the main window, in their fixed order
// (edit operator, about box, sales and repair record editors, edit and add customer).
void createStartupDialogs();

} // namespace sd
