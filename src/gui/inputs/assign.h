// The Plot press's inputs: reads and checks every input, stores the accepted
// values and the fault level, applies the widget effects, loads the data file
// and sets the button back to "Plot". The press itself runs it first.
#pragma once

#include "app/app.h"

namespace tarvek::inputs {

void assign(app::App& app);

}  // namespace tarvek::inputs
