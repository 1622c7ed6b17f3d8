#pragma once

#include "gui/transactions/RecordCorrectionWindow.h"

namespace sd {

// Corrects or deletes recorded repairs (caption "维修记录修改").
class Tweixiugai : public RecordCorrectionWindow {
    Q_OBJECT
public:
    explicit Tweixiugai(QWidget* parent = nullptr);

    QPushButton* BitBtn1; // lookup by 客户编号
    QPushButton* BitBtn3; // by 客户名称
    QPushButton* BitBtn5; // by 电话
    QPushButton* BitBtn6; // by 地址
    QPushButton* BitBtn7; // 查找
    QPushButton* BitBtn9; // 删除记录

public slots:
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn9Click();
};

} // namespace sd
