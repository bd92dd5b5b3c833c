// The dialog's window: its controls, its keys and closing, the start-up lines, the list's
// scrolling, the icon, and a screenshot for anyone to look at.

#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <set>
#include <tuple>

#include "app/main_dialog.h"
#include "log/message_log.h"
#include "gui/app_icon.h"
#include "app/dialog_layout.h"
#include "gui/log_list.h"
#include "gui_fixture.h"
#include "platform/fs.h"

namespace zv::gui::test {
namespace {

using Placed = std::tuple<std::string, int, int, int, int>;  // text and pixel rectangle

// The text is part of the tuple, so two controls that have swapped places fail the comparison even
// though the same rectangles are in use.
Placed PlacedOf(const QString& text, const QRect& r) {
    return {text.toStdString(), r.x(), r.y(), r.width(), r.height()};
}

// The base units are measured from the widget's own font, so the expected pixels follow whatever
// font the machine running the test supplies.
BaseUnits BaseOf(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    return BaseUnitsOfFont(metrics.horizontalAdvance(QString::fromLatin1(AVERAGE_WIDTH_SAMPLE)), metrics.height());
}

// The layout's controls of one kind, placed in pixels.
std::set<Placed> Expected(ControlKind kind, BaseUnits base) {
    // A set makes the comparison independent of the order in which the window creates its
    // children. Two controls with equal text and rectangle would count as one.
    std::set<Placed> placed;
    for (const DialogControl& control : DialogControls()) {
        if (control.kind != kind) continue;
        const DialogRect r = ToPixels(control.units, base);
        placed.insert({ControlText(control), r.x, r.y, r.width, r.height});
    }
    return placed;
}

TEST_F(GuiTest, EveryControlSitsWhereTheLayoutPutsIt) {
    const BaseUnits base = BaseOf(window);
    std::set<Placed> buttons, frames, labels;
    for (const QPushButton* b : window.findChildren<QPushButton*>()) buttons.insert(PlacedOf(b->text(), b->geometry()));
    for (const QGroupBox* g : window.findChildren<QGroupBox*>()) frames.insert(PlacedOf(g->title(), g->geometry()));
    for (const QLabel* l : window.findChildren<QLabel*>()) labels.insert(PlacedOf(l->text(), l->geometry()));
    EXPECT_EQ(buttons, Expected(ControlKind::PushButton, base));
    EXPECT_EQ(frames, Expected(ControlKind::GroupBox, base));
    EXPECT_EQ(labels, Expected(ControlKind::CentredLabel, base));
    const DialogRect list = ToPixels(DialogControls()[8].units, base);
    EXPECT_EQ(window.List().geometry(), QRect(list.x, list.y, list.width, list.height));
    EXPECT_TRUE(window.findChildren<QLabel*>().front()->alignment() & Qt::AlignHCenter);

    // The controls' area below the menu bar has the layout's size, by default and at least.
    const DialogRect size = ToPixels(DIALOG_UNITS, base);
    EXPECT_EQ(window.Content().geometry(), QRect(0, window.MenuBar().height(), size.width, size.height));
    EXPECT_EQ(window.size(), QSize(size.width, size.height + window.MenuBar().height()));
    EXPECT_EQ(window.minimumSize(), window.size());
    EXPECT_GT(window.maximumSize().width(), window.size().width());  // it grows
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zorvalith"));
}

TEST_F(GuiTest, NoButtonIsADefaultAndTheFirstHasTheFocus) {
    StartDialog();
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->text().toStdString();
        // Qt turns autoDefault on for push buttons inside a dialog, so it has to be switched off
        // for each one. With it on, Enter would press the button that has the focus.
        EXPECT_FALSE(button->autoDefault()) << button->text().toStdString();
    }
    // Qt reports a focus widget only for the active window, so the window is activated before the
    // focus is asked for.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(QApplication::focusWidget(), window.Button(IDC_TEMPLATE));
    // Sorting would break the order in which the log lines were added.
    EXPECT_FALSE(window.List().isSortingEnabled());
}

TEST_F(GuiTest, EnterAndEscapeDoNothing) {
    StartDialog();
    window.Button(IDC_TEMPLATE)->setFocus();
    // Return and Enter are separate keys in Qt, the second being the one on the keypad, so both
    // are tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // Each key goes to the button, the list and the window in turn, because a key that one
        // widget ignores may be handled by another. By default QDialog closes on Escape.
        QTest::keyClick(window.Button(IDC_TEMPLATE), key);
        QTest::keyClick(&window.List(), key);
        QTest::keyClick(&window, key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window.isVisible()) << key;
        EXPECT_FALSE(IsBusy()) << key;
    }
    // A pressed template button would have left a request for a file name here.
    EXPECT_TRUE(files.requests.empty());
    // Zero is also the result of a rejected dialog, so it is the visibility check in the loop that
    // shows Escape did not close the window.
    EXPECT_EQ(window.result(), 0);
}

TEST_F(GuiTest, TheStartUpLinesNameTheFolderAndItsCounts) {
    dir.WriteFile("Icons/a.dds", "x");
    dir.WriteFile("Textures/b.dds", "x");
    // Textures are counted through subfolders: b.dds and sub/c.dds make 2, while the name that
    // starts with a dot is left out.
    dir.WriteFile("Textures/sub/c.dds", "x");
    dir.WriteFile("Textures/.hidden.dds", "x");
    dir.WriteFile("Meshes/m.nif", "x");
    dir.WriteFile("Plugins/p.esp", "x");
    // Plugins are counted in their own folder only, so this one is not included and the expected
    // count stays at 1.
    dir.WriteFile("Plugins/sub/q.esp", "x");
    StartDialog();
    const std::vector<std::string> expected = {
        "Zorvalith v1.05 by Lanterfold",
        "",
        "Using " + platform::CurrentDirectory(),
        "",
        "Found 1 icon file(s)",
        "Found 2 texture file(s)",
        "Found 1 mesh file(s)",
        "Found 1 ESP/ESM file(s)",
        "",
        "Please READ documentation (zorvalith.txt) before running this program",
    };
    EXPECT_EQ(ListLines(), expected);
}

TEST_F(GuiTest, TheListScrollsSidewaysAsFarAsItsWidestLineAndShowsTheBarOnlyWhenNeeded) {
    StartDialog();
    LogList& list = window.List();
    QScrollBar& bar = *list.horizontalScrollBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(list.HorizontalExtent(), 768);  // the extent the first line sets
    EXPECT_FALSE(bar.isVisible());            // the start-up lines fit
    // A line wider than the list scrolls as far as its end.
    const std::string wide(200, 'W');
    AddLogLine(wide);
    QCoreApplication::processEvents();
    const int wideWidth = list.fontMetrics().horizontalAdvance(QString::fromStdString(wide));
    ASSERT_GT(wideWidth, 768);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_GE(bar.maximum(), wideWidth - list.viewport()->width());
    EXPECT_LE(bar.maximum(), wideWidth + 20 - list.viewport()->width());
    // A window wide enough for every line needs no bar.
    window.resize(wideWidth + 100, window.height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.isVisible());
    // Emptying the list takes the wide line's width with it.
    window.resize(window.minimumSize());
    ClearLog();
    AddLogLine("a short line");
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_LT(list.ScrollWidth(), list.viewport()->width());
    // Without an extent each line is as wide as its text.
    list.SetHorizontalExtent(0);
    EXPECT_EQ(list.ScrollWidth(), 0);
}

TEST_F(GuiTest, TheNewestLineStaysInViewAsTheThirteenth) {
    StartDialog();
    LogList& list = window.List();
    ClearLog();
    // The bottom of a QRect is its last row of pixels, top plus height minus one. In a viewport
    // 200 pixels high, an item with top 190 and height 10 has its bottom at 199 and still counts
    // as fully visible.
    const auto fullyVisible = [&list](int line) {
        const QRect r = list.visualItemRect(list.item(line));
        return r.top() >= 0 && r.bottom() < list.viewport()->height();
    };
    for (int i = 0; i < 12; ++i) AddLogLine("line " + std::to_string(i));
    EXPECT_EQ(list.TopLine(), 0);
    // The 13th line: lines 0 to 12 in view.
    AddLogLine("line 12");
    QCoreApplication::processEvents();
    EXPECT_EQ(list.TopLine(), 0);
    EXPECT_TRUE(fullyVisible(12));
    for (int i = 13; i < 20; ++i) AddLogLine("line " + std::to_string(i));
    QCoreApplication::processEvents();
    // Line 7 on top, unless the list shows more than 13 lines and cannot scroll that far.
    const int maxTop = list.verticalScrollBar()->maximum();
    EXPECT_EQ(list.TopLine(), std::min(7, maxTop));
    EXPECT_TRUE(fullyVisible(19));
    EXPECT_TRUE(fullyVisible(7));

    for (int i = 20; i < 40; ++i) list.addItem(QString::number(i));
    ui.SetListTopLine(9);
    EXPECT_EQ(list.TopLine(), 9);
    ui.SetListTopLine(1000);  // no such line: the view stays
    EXPECT_EQ(list.TopLine(), 9);
}

TEST_F(GuiTest, TheWindowCarriesTheApplicationIcon) {
    const QIcon icon = AppIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 32, 48}) EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    EXPECT_FALSE(window.windowIcon().isNull());
    // QIcon has no comparison operator, so the lists of sizes are compared instead.
    EXPECT_EQ(window.windowIcon().availableSizes(), sizes);
}

TEST_F(GuiTest, TheIconHoldsTheResourceImagesPixelForPixel) {
    const QIcon icon = AppIcon();
    for (const int size : {16, 32, 48}) {
        // Read by a reader that finds the format itself, as any image file is read.
        const QImage file(QStringLiteral(":/icons/zorvalith-%1.png").arg(size));
        // An image that could not be loaded has size 0 by 0, so a missing resource ends the test
        // here and not in a comparison of pixels.
        ASSERT_EQ(file.size(), QSize(size, size));
        // The file's image takes the detour through a pixmap so that both sides have the pixmap's
        // format. QImage takes the format into account when comparing, and equal pixels in
        // different formats could be reported as different.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage(), QPixmap::fromImage(file).toImage()) << size;
    }
}

TEST_F(GuiTest, TheDialogOpensCentredOnTheScreen) {
    StartDialog();
    const QRect screen = window.screen()->availableGeometry();
    const QPoint offset = window.frameGeometry().center() - screen.center();
    // The toolkit centres before the window manager has given the window its frame, so it
    // allows for a frame of its own guess.
    EXPECT_LE(offset.manhattanLength(), 60) << offset.x() << "," << offset.y();
}

TEST_F(GuiTest, AScreenshotOfTheDialogIsSavedToTheBuildFolder) {
    // One icon and one texture give the start-up lines in the picture some counts other than zero.
    dir.WriteFile("Icons/a.dds", "x");
    dir.WriteFile("Textures/b.dds", "x");
    StartDialog();
    const QPixmap shot = window.grab();
    // The picture is measured in device pixels, the window in logical ones. On a screen with ratio
    // 2 a window 400 wide gives a picture 800 wide, so the ratio is divided out first.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), window.size());
    // The picture goes to the build folder and not to the test's own folder, so that it is still
    // there after the run.
    const QString path = QStringLiteral(ZV_GUI_BUILD_DIR "/zorvalith-dialog-offscreen.png");
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace zv::gui::test
