// The tests' hands and eyes on Qt: keys sent to the real widgets, windows
// grabbed from the offscreen platform, the layer's dialog looked at.

#include "tests/toolkit.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <map>
#include <cstdlib>
#include <thread>

#include "tests/qt/widgets.h"

namespace tests {

// Top-level windows come first, each tried itself before its descendants, so the first match in
// Qt's list wins if two windows hold the same name. Returns null when nothing matches; the helpers
// below use the result unchecked, so they need a component whose widget exists under its name.
QWidget* Widget(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name)
            return window;
        if (auto* child = window->findChild<QWidget*>(name))
            return child;
    }
    return nullptr;
}

namespace {

QWidget* WidgetOf(const platform::Component& component) { return Widget(component.Name().c_str()); }

// Null unless the active modal widget is a dialog and already visible, so a box still being set up
// counts as not open.
QDialog* OpenBox()
{
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return box != nullptr && box->isVisible() ? box : nullptr;
}

// Copies everything out of the box, so the result stays usable after the dialog is dismissed.
BoxSeen LookAt(QDialog* box)
{
    BoxSeen seen;
    seen.title = box->windowTitle().toStdString();
    seen.modal = box->isModal();
    seen.owned_by_main_window = box->parentWidget() != nullptr && box->parentWidget()->isWindow();
    bool picture = false;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        picture = picture || !label->pixmap().isNull();
        // Texts of several labels run together with no separator; a label that holds only a
        // picture adds nothing.
        seen.text += label->text().toStdString();
    }
    for (const QPushButton* button : box->findChildren<QPushButton*>()) {
        picture = picture || !button->icon().isNull();
        seen.buttons.push_back(button->text().toStdString());
    }
    seen.any_picture = picture;
    return seen;
}

void Dismiss(QDialog* box, Dismissal how)
{
    switch (how) {
    case Dismissal::Ok:
        for (QPushButton* button : box->findChildren<QPushButton*>())
            button->click();
        break;
    case Dismissal::Return:
        // Return and Escape go to the dialog itself, which maps them to its default button and to
        // rejection; Space works only on the widget that has the focus.
        QTest::keyClick(box, Qt::Key_Return);
        break;
    case Dismissal::Space:
        QTest::keyClick(box->focusWidget(), Qt::Key_Space);
        break;
    case Dismissal::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case Dismissal::CloseButton:
        box->close();
        break;
    }
}

} // namespace

// The last argument 0 keeps a platform already set in the environment. Call this before the
// QApplication is built, since Qt picks its platform then.
void PrepareToolkit() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

void Type(platform::StringGrid& grid, std::u16string_view characters)
{
    QTest::keyClicks(WidgetOf(grid), QString::fromUtf16(characters.data(), static_cast<qsizetype>(characters.size())));
}

// Only queues the press: the event is delivered when an event loop next runs, and Qt then deletes
// it, hence the `new`.
void PostTyped(platform::StringGrid& grid, char16_t character)
{
    QCoreApplication::postEvent(WidgetOf(grid), new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                                               QString(QChar(character))));
}

// Sends the whole text in one press and one release, so a surrogate pair arrives as two units of a
// single event. Delivery is finished on return, which lets the events live on the stack.
void TypeOneKey(platform::StringGrid& grid, std::u16string_view character)
{
    const QString text = QString::fromUtf16(character.data(), static_cast<qsizetype>(character.size()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(WidgetOf(grid), &press);
    QApplication::sendEvent(WidgetOf(grid), &release);
}

void Press(platform::StringGrid& grid, Key key)
{
    static const std::map<Key, Qt::Key> keys = {
        {Key::Left, Qt::Key_Left},     {Key::Right, Qt::Key_Right},   {Key::Up, Qt::Key_Up},
        {Key::Down, Qt::Key_Down},     {Key::Tab, Qt::Key_Tab},       {Key::Escape, Qt::Key_Escape},
        {Key::Return, Qt::Key_Return}, {Key::Backspace, Qt::Key_Backspace}, {Key::F1, Qt::Key_F1},
        {Key::Shift, Qt::Key_Shift}};
    QTest::keyClick(WidgetOf(grid), keys.at(key));
}

void TypeWithAlt(platform::StringGrid& grid, char16_t letter, bool shift)
{
    // Qt's codes for Latin letters are those of the capitals: u'a' becomes 'A', 0x41, which is
    // Qt::Key_A.
    const auto key = static_cast<Qt::Key>(QChar(letter).toUpper().unicode());
    QTest::keyClick(WidgetOf(grid), key, shift ? Qt::AltModifier | Qt::ShiftModifier : Qt::AltModifier);
}

// Timers and posted events are handled while this nested loop runs.
void RunModalLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

platform::Rect BoundsOf(const platform::Component& control)
{
    // QRect's right and bottom are the last pixels inside, Rect's lie one past them: left 58 and
    // width 263 give right() 320, stored as 321.
    const QRect bounds = WidgetOf(control)->geometry();
    return {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
}

bool OnScreen(const platform::Form& form)
{
    // A widget has no window handle until its native window is created.
    const QWindow* window = WidgetOf(form)->windowHandle();
    return window != nullptr && window->isVisible();
}

bool FormsHaveACloseButton() { return true; }

void GiveWay() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void CloseByUser(platform::Form& form) { WidgetOf(form)->close(); }

Picture Grab(platform::Form& form)
{
    // RGB32 gives one 32-bit value per pixel, which the row copy below relies on.
    const QImage image = WidgetOf(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Picture picture{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        picture.pixels.insert(picture.pixels.end(), line, line + image.width());
    }
    return picture;
}

// Call this before opening the box: the opening call blocks in its own event loop, and the timer
// fires inside it.
void WhenBoxOpens(std::function<void(const BoxSeen&)> look, Dismissal how)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, look = std::move(look), how] {
        QDialog* box = OpenBox();
        if (box == nullptr)
            return;
        // Stopped before `look`, so that a loop run in there cannot enter this handler again. The
        // timer owns the running lambda, so its deletion must wait until the handler has returned.
        poll->stop();
        poll->deleteLater();
        look(LookAt(box));
        Dismiss(box, how);
    });
    poll->start(10);
}

bool BoxOpen() { return OpenBox() != nullptr; }

} // namespace tests
