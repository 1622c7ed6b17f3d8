#pragma once

#include "gui/masterdata/LookupTableWindow.h"

namespace sd {

// The township and village pairs the customer dialogs compose addresses from, edited in place.
class Txiangzhen : public LookupTableWindow {
    Q_OBJECT
public:
    explicit Txiangzhen(QWidget* parent = nullptr);
};

} // namespace sd
