/*
 * Builds the about box: a scaled picture, the system's title and version, and an exit button. All
 * the work happens in the constructor, which also publishes the box through a global pointer. The
 * exit button hides the box rather than destroying it, so one instance can be shown again.
 */
#include "gui/app/Tguanyu.h"

#include "common/ProgramFolder.h"
#include "widgets/DialogFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

Tguanyu* guanyu = nullptr;

Tguanyu::Tguanyu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("guanyu"));
    // The first instance claims the global pointer; a later one leaves it as it is.
    if (!guanyu)
        guanyu = this;
    setWindowTitle(QStringLiteral("关于本系统"));
    setDialogFrame(this, TitleButtons::Close, Qt::Tool);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A picture that cannot be loaded leaves the label empty. Otherwise it is fitted inside 120x90
    // with its proportions kept, so an 800x800 picture becomes 90x90.
    QPixmap picture(defaultBackgroundPath());
    if (!picture.isNull())
        Image1->setPixmap(picture.scaled(120, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Label1 = new QLabel(QStringLiteral("电脑公司销售、维修及客户管理系统"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = Label1->font();
    titleFont.setPointSize(titleFont.pointSize() + 3);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label2 = new QLabel(QStringLiteral("程序版本：4.69"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    bitbtn1 = new QPushButton(QStringLiteral("退出"), this);
    bitbtn1->setObjectName(QStringLiteral("bitbtn1"));
    bitbtn1->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #6a8fd0; border-radius: 6px; padding: 4px 18px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8ff, stop:1 #b9d1f5); }"
        "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 "
        "#d3e4ff); }"));
    connect(bitbtn1, &QPushButton::clicked, this, &QDialog::hide);
    auto* text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Label2);
    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addLayout(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bitbtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it grows with its texts and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace sd
