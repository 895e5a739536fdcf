#pragma once

class QWidget;

namespace ombrexa {

// The form a control stands on, however deep in panels, group boxes and tab pages: the nearest window, dialog,
// main window or MDI child above it; nullptr for a control outside any form.
QWidget *FormDoControle(const QWidget &controle);

} // namespace ombrexa
