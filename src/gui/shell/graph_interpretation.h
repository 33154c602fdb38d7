// The Graph Interpretation window: the start picture with a close button.
// Opened from the button under the notebook.
// Guarantees: at most one such window exists.
#pragma once

#include "app/app.h"

namespace tarvek::shell {

void open_close_graph_interpretation(app::App& app);

}  // namespace tarvek::shell
