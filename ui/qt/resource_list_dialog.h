// The modal "Resource List" window over the list's logic.
#pragma once

class QString;
class QWidget;

namespace torvex {

class ResourceListWindow;

// Shows the list modally, centred over parent, and returns when it closes. intent, when given:
// the one line typed in the list's intent field (what a call-up, release or abort is meant to do).
void ShowResourceListDialog(QWidget* parent, ResourceListWindow& window, QString* intent = nullptr);

}  // namespace torvex
