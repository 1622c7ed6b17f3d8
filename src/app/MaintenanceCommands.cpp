#include "app/TMAIN.h"

namespace sd {

// Backup, restore, initialisation and the lock screen.
void TMAIN::N3Click() {}
void TMAIN::N12Click() {}
void TMAIN::N4Click() {}
void TMAIN::RzToolButton8Click() {}

} // namespace sd
