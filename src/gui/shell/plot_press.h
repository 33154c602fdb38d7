// The Plot press: the handler that mouse button 1 on the Plot button and
// Return in the main window run. It goes down through the input panel, the
// run decision and the menus, in the press's fixed order.
// Guarantees: the fault indicator is shown even when a run fails.
#pragma once

#include "app/app.h"

namespace tarvek::shell {

void plot_press(app::App& app);

}  // namespace tarvek::shell
