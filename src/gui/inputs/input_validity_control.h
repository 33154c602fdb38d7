// The fault report of a Plot press: writes the report, shows the
// "Input Error" dialog at fault level 2, rebuilds the fault indicator and
// runs the run decision. Guarantees: the indicator is shown even if a run fails.
#pragma once

#include "app/app.h"

namespace tarvek::inputs {

void input_validity_control(app::App& app);

}  // namespace tarvek::inputs
