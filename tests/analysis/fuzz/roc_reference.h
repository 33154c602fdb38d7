// A deliberately naive reader of user ROC data files: whole text decoded to
// code points, lines and fields collected first, checks made afterwards.
// Used by the fuzz checks as the oracle for the streaming reader.
#pragma once

#include <string_view>

#include "analysis/user_roc_file.h"

namespace tarvek::analysis::reference {

UserRocReading read_roc_bytes(std::string_view bytes);

}  // namespace tarvek::analysis::reference
