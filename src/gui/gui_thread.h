#pragma once
// Runs a call on the thread of a Qt object, waiting for it: directly when already there, else
// as a blocking queued call, so the worker waits for each list line, button state, box and
// dialog the way it would wait for a sent window message.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>
#include <utility>

namespace zv::gui {

// Calls f on context's thread and returns its result once it has run there.
template <class F>
auto CallOnThreadOf(QObject& context, F&& f) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if (QThread::currentThread() == context.thread()) return f();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(&context, [&f] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(&context, [&f, &result] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

}  // namespace zv::gui
