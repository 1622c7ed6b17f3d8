#pragma once

namespace sd {

// The operator rights: column N of 操作员 ("1" … "17") guards one command of the main window.
enum class Permission {
    Operators = 1,         // 操作人员及权限设置
    Backup = 2,            // 数据备份
    Restore = 3,           // 数据恢复
    Purge = 4,             // 历史数据清除
    Initialise = 5,        // 数据初始化
    Customers = 6,         // 客户资料设置
    RepairItems = 7,       // 维修项目设置
    SalesEntry = 8,        // 定购（销售）记录录入
    RepairEntry = 9,       // 维修记录录入
    Arrears = 10,          // 补收欠款
    History = 11,          // 客户全部历史信息查询
    Payments = 12,         // 查询客户交款记录
    SalesCorrection = 13,  // 订购（销售）记录修改
    RepairCorrection = 14, // 维修记录修改
    DayView = 15,          // 一日销售、维修及帐款情况一览
    Summary = 16,          // 销售、维修及帐款数据汇总
    Townships = 17,        // 乡镇、村庄设置
};

inline constexpr int kPermissionCount = 17;

// The rights of one operator, indexed by Permission.
class Permissions {
public:
    bool has(Permission p) const { return m_bits & bit(p); }
    void set(Permission p, bool on) { m_bits = on ? (m_bits | bit(p)) : (m_bits & ~bit(p)); }
    bool operator==(const Permissions&) const = default;

private:
    static unsigned bit(Permission p) { return 1u << static_cast<int>(p); }
    unsigned m_bits = 0;
};

// Every Permission in column order, for loops over the check boxes and the guarded commands.
inline constexpr Permission kAllPermissions[] = {
    Permission::Operators,       Permission::Backup,           Permission::Restore,
    Permission::Purge,           Permission::Initialise,       Permission::Customers,
    Permission::RepairItems,     Permission::SalesEntry,       Permission::RepairEntry,
    Permission::Arrears,         Permission::History,          Permission::Payments,
    Permission::SalesCorrection, Permission::RepairCorrection, Permission::DayView,
    Permission::Summary,         Permission::Townships,
};

} // namespace sd
