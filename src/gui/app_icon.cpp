#include "gui/app_icon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

// The resources live in a static library: registering them by hand keeps the linker from
// dropping them. At global scope, where the registration function is declared.
static void RegisterIconResources() { Q_INIT_RESOURCE(zorvalith); }

namespace zv::gui {

QIcon AppIcon() {
    [[maybe_unused]] static const bool registered = (RegisterIconResources(), true);
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        // Read as the PNG files they are: a reader left to find the format would first load every
        // image format plugin to ask whether it reads them.
        QImageReader reader(QStringLiteral(":/icons/zorvalith-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace zv::gui
