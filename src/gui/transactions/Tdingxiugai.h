#pragma once

#include "gui/transactions/RecordCorrectionWindow.h"

namespace sd {

// Corrects or deletes recorded sales (caption "订购（销售）记录修改").
class Tdingxiugai : public RecordCorrectionWindow {
    Q_OBJECT
public:
    explicit Tdingxiugai(QWidget* parent = nullptr);

    QPushButton* BitBtn5; // lookup by 客户编号
    QPushButton* BitBtn6; // by 客户名称
    QPushButton* BitBtn7; // by 电话
    QPushButton* BitBtn9; // by 地址
    QPushButton* BitBtn1; // 查找
    QPushButton* BitBtn3; // 删除记录

public slots:
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn9Click();
    void BitBtn1Click();
    void BitBtn3Click();
};

} // namespace sd
