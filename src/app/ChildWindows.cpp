#include "app/TMAIN.h"

namespace sd {

// Every working window opened from the main window's commands, by the caption it is given.
void registerChildWindows(TMAIN* main) {
    Q_UNUSED(main);
}

} // namespace sd
