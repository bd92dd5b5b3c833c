#pragma once
// The dialog's menu bar drawn from the table in app/: one menu per table menu, one item per
// table item (its id in the item's data), the items on or off by their rules.

#include <QMenuBar>

#include <cstdint>
#include <functional>

#include "app/menu_bar.h"

class QAction;

namespace zv::gui {

// A new bar over parent; choosing an item calls choose with its id, and aboutToShow runs just
// before a menu opens (to set the items by the state then).
QMenuBar* MakeMenuBar(QWidget* parent, const std::function<void(std::uint16_t id)>& choose,
                      const std::function<void()>& aboutToShow);

// Sets every item of the bar on or off by its rule in a state.
void ApplyItemStates(QMenuBar& bar, const DialogState& state);

// The item of an id in the bar, or none.
QAction* FindItem(const QMenuBar& bar, std::uint16_t id);

}  // namespace zv::gui
