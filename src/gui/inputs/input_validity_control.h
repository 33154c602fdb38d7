// The fault report of a Plot press: writes the report, shows the
// "Input Error" dialog at fault level 2 and rebuilds the fault indicator,
// which the press shows once its run decision is over, even a failed one.
#pragma once

#include "app/app.h"

namespace tarvek::inputs {

void input_validity_control(app::App& app);
// Shows the indicator that input_validity_control built.
void show_fault_indicator(app::App& app);

}  // namespace tarvek::inputs
