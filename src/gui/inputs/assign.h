// The Plot press: reads and checks every input, stores the accepted values
// and the fault level, loads the data file, runs the fault report and the run
// decision, and enables the save entries.
#pragma once

#include "app/app.h"

namespace tarvek::inputs {

void assign(app::App& app);

}  // namespace tarvek::inputs
