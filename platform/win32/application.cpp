#include "platform/application.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/detail/grid_painter.h"
#include "platform/form.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/form_impl.h"
#include "platform/win32/win32_support.h"

namespace platform {

namespace win32 {

namespace {

constexpr UINT kRunTask = WM_APP + 1;

// A window of messages only, never shown: what the program posts to its own
// loop arrives here, in order, also while a modal box runs its own loop.
class TaskWindow final : public Window {
public:
    TaskWindow() { Create(L"tela.Tasks", 0, 0, L"", HWND_MESSAGE); }

    void Post(std::function<void()> task)
    {
        tasks_.push_back(std::move(task));
        PostMessageW(Handle(), kRunTask, 0, 0);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        if (message != kRunTask)
            return Window::HandleMessage(message, w, l);
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        return 0;
    }

private:
    std::deque<std::function<void()>> tasks_;
};

constexpr UINT kTicksDue = WM_APP + 3;

// The thread that waits for the timers' periods while the system runs a loop
// of its own, and the window of messages only to which it posts that ticks
// are due: one message waiting at most, however many periods run out before
// the loop takes it. The program's own loop waits for the timers itself,
// which is quicker by a thread's wakeup; the two never wait at once.
class TimerWatch final : public Window {
public:
    TimerWatch()
    {
        Create(L"tela.TimerWatch", 0, 0, L"", HWND_MESSAGE);
        thread_ = std::thread([this] { Watch(); });
    }

    ~TimerWatch() override
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        SetEvent(changed_.get());
        thread_.join();
    }

    void Add(TimerSource& timer) { Change([&] { timers_.push_back(&timer); }); }
    void Remove(TimerSource& timer) { Change([&] { std::erase(timers_, &timer); }); }
    void Engage(bool on) { Change([&] { engaged_ += on ? 1 : -1; }); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        if (message != kTicksDue)
            return Window::HandleMessage(message, w, l);
        posted_ = false;
        TickDueTimers();
        return 0;
    }

private:
    // Changes the set of timers, and returns once the thread waits on the
    // new set: it no longer touches a timer removed.
    template <class F>
    void Change(F&& change)
    {
        std::unique_lock lock(mutex_);
        change();
        const unsigned long wanted = ++generation_;
        SetEvent(changed_.get());
        taken_.wait(lock, [&] { return seen_ == wanted; });
    }

    void Watch()
    {
        for (;;) {
            std::vector<TimerSource*> timers;
            unsigned long generation = 0;
            {
                const std::lock_guard lock(mutex_);
                if (stop_)
                    return;
                if (engaged_ > 0)
                    timers = timers_;
                generation = seen_ = generation_;
            }
            std::vector<HANDLE> signals{changed_.get()};
            for (const TimerSource* timer : timers)
                signals.push_back(timer->Signal());
            taken_.notify_all();
            const DWORD woken =
                WaitForMultipleObjects(static_cast<DWORD>(signals.size()), signals.data(), FALSE, INFINITE);
            if (woken <= WAIT_OBJECT_0 || woken >= WAIT_OBJECT_0 + signals.size())
                continue;
            {
                const std::lock_guard lock(mutex_);
                if (generation_ != generation)
                    continue;  // the set changed meanwhile: the timer may be gone
                timers[woken - WAIT_OBJECT_0 - 1]->due = true;
            }
            if (!posted_.exchange(true))
                PostMessageW(Handle(), kTicksDue, 0, 0);
        }
    }

    std::mutex mutex_;
    std::condition_variable taken_;
    std::vector<TimerSource*> timers_;
    unsigned long generation_ = 0;
    unsigned long seen_ = 0;
    int engaged_ = 0;  // the system's loops running now
    bool stop_ = false;
    OwnedHandle changed_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<bool> posted_{false};
    std::thread thread_;
};

TimerWatch& Watch()
{
    static TimerWatch watch;
    return watch;
}

} // namespace

void WatchTimer(TimerSource& timer)
{
    LiveTimers().push_back(&timer);
    Watch().Add(timer);
}

void StopWatchingTimer(TimerSource& timer)
{
    std::erase(LiveTimers(), &timer);
    Watch().Remove(timer);
}

SystemsLoop::SystemsLoop() { Watch().Engage(true); }
SystemsLoop::~SystemsLoop() { Watch().Engage(false); }

std::vector<TimerSource*>& LiveTimers()
{
    static std::vector<TimerSource*> timers;
    return timers;
}

bool ProcessWaiting()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    TickDueTimers();
    return true;
}

void TickDueTimers()
{
    // A copy: a tick may make or remove timers.
    const std::vector<TimerSource*> timers = LiveTimers();
    for (TimerSource* timer : timers) {
        if (std::find(LiveTimers().begin(), LiveTimers().end(), timer) == LiveTimers().end())
            continue;
        // A period that ran out since the wait woke for this timer is taken
        // with it: however many have passed, they make one tick.
        const bool signalled = WaitForSingleObject(timer->Signal(), 0) == WAIT_OBJECT_0;
        if (timer->due.exchange(false) || signalled)
            timer->Tick();
    }
}

void WaitForSomething(DWORD milliseconds)
{
    std::vector<HANDLE> signals;
    for (const TimerSource* timer : LiveTimers())
        signals.push_back(timer->Signal());
    const DWORD woken = MsgWaitForMultipleObjectsEx(static_cast<DWORD>(signals.size()), signals.data(), milliseconds,
                                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken >= WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + signals.size())
        LiveTimers()[woken - WAIT_OBJECT_0]->due = true;
}

} // namespace win32

struct Application::Impl {
    win32::TaskWindow tasks;
    // Held for the program's life: by its name an installer knows that the
    // program runs, in any session of the machine.
    HANDLE running = nullptr;

    ~Impl()
    {
        win32::ReportErrorsTo(nullptr);
        if (running != nullptr)
            CloseHandle(running);
    }
};

void Application::ImplDeleter::operator()(Impl* impl) const { delete impl; }

Application::Application(const char* /*program_path*/) : impl_(new Impl)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    title_ = std::filesystem::path(path).stem().string();
    win32::ReportErrorsTo(this);
    impl_->running = CreateMutexW(nullptr, FALSE, (L"Global\\" + win32::Wide(title_) + L".running").c_str());
}

int Application::RunLoop()
{
    while (win32::ProcessWaiting())
        win32::WaitForSomething(INFINITE);
    return 0;
}

void Application::EndLoop() { PostQuitMessage(0); }

void Application::ProcessMessages()
{
    if (!win32::ProcessWaiting())
        PostQuitMessage(0);  // for the loop it belongs to
}

void Application::HandleMessage()
{
    win32::WaitForSomething(INFINITE);
    ProcessMessages();
}

void Application::Post(std::function<void()> task) { impl_->tasks.Post(std::move(task)); }

std::uint32_t detail::Rgb(const Color& color)
{
    const COLORREF value = win32::ToColorRef(color);
    return 0xff000000u | (std::uint32_t(GetRValue(value)) << 16) | (std::uint32_t(GetGValue(value)) << 8) |
           GetBValue(value);
}

int Application::ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags)
{
    const HWND owner = main_form_ != nullptr ? main_form_->impl_->window.Handle() : nullptr;
    // The layer's flags are the system's own: no icon, or the error sign.
    const UINT sign = (flags & MB_ICONERROR) != 0 ? win32::kMessageBoxErrorSign : 0;
    const win32::SystemsLoop box_loop;
    MessageBoxW(owner, win32::Wide(text).c_str(), win32::Wide(caption).c_str(), sign);
    return IDOK;
}

} // namespace platform
