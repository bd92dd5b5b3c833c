#include "gui/stop_request.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>

namespace zv::gui {

void QuitQuietly() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) std::_Exit(0);
    // Queued: it runs once the dialog's loop runs, also when the request came before it began.
    QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace zv::gui
