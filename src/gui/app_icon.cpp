#include "gui/app_icon.h"

#include <QString>

// The resources live in a static library: registering them by hand keeps the linker from
// dropping them. At global scope, where the registration function is declared.
static void RegisterIconResources() { Q_INIT_RESOURCE(zorvalith); }

namespace zv::gui {

QIcon AppIcon() {
    [[maybe_unused]] static const bool registered = (RegisterIconResources(), true);
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/zorvalith-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace zv::gui
