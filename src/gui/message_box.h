#pragma once
// Message boxes of an MB_ type: made, shown modally over the dialog, answered with an ID.

#include <QMessageBox>

#include <memory>
#include <string>

namespace zv::gui {

// A box of an MB_ type with its text and title, owned by parent, not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, unsigned type, const std::string& text,
                                            const std::string& title);

// Shows such a box modally and returns the button that closed it (IDOK, IDYES, IDNO).
int RunMessageBox(QWidget* parent, unsigned type, const std::string& text, const std::string& title);

}  // namespace zv::gui
