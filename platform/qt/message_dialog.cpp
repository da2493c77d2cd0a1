#include "platform/qt/message_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/qt/title_bar.h"

namespace platform::qt {

namespace {

// Room a title bar may take besides its caption: the window's icon and up to
// four buttons, as openbox's themes and most others draw them, with their
// gaps. A box only as wide as its text would show a short caption as "..."
// or not at all.
constexpr int kTitleBarFurniture = 5 * 28;

int WidthForCaption(const QString& caption)
{
    // Window managers draw captions bold more often than not.
    QFont title_font = QApplication::font();
    title_font.setBold(true);
    return QFontMetrics(title_font).horizontalAdvance(caption) + kTitleBarFurniture;
}

} // namespace

MessageDialog::MessageDialog(QWidget* owner, const QString& text, const QString& caption, bool error_sign)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName("message box");
    setWindowTitle(caption);
    setModal(true);

    auto* message = new QLabel(text);
    message->setObjectName("text");
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);

    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text_row = new QHBoxLayout;
    if (error_sign) {
        auto* sign = new QLabel;
        sign->setObjectName("sign");
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        sign->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size));
        text_row->addWidget(sign);
    }
    text_row->addWidget(message, 1);

    // Below a title bar of the program's, where it draws its own, the box's
    // body with the margins a window's layout has.
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    if (OwnTitleBars()) {
        auto* bar = new TitleBar(this);
        bar->setMinimumHeight(TitleBar::kHeight);
        window->addWidget(bar);
    }
    auto* layout = new QVBoxLayout;
    window->addLayout(layout);
    const QMargins margins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                           style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                           style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                           style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    layout->setContentsMargins(margins);
    layout->addLayout(text_row);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The box takes the size its contents need and keeps it.
    window->setSizeConstraint(QLayout::SetFixedSize);
    message->setMinimumWidth(WidthForCaption(caption) - margins.left() - margins.right() -
                             (error_sign ? text_row->itemAt(0)->sizeHint().width() + text_row->spacing() : 0));
}

} // namespace platform::qt
