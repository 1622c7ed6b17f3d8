#pragma once

#include "gui/masterdata/LookupTableWindow.h"

namespace sd {

// The repair item names that repair entry offers, edited in place.
class Txiangmu : public LookupTableWindow {
    Q_OBJECT
public:
    explicit Txiangmu(QWidget* parent = nullptr);
};

} // namespace sd
