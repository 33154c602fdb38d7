#include "batch/spreadsheet_text.h"

namespace tarvek::batch {

std::string spreadsheet_text(std::string_view text) {
  // The apostrophe is the spreadsheets' own mark of a text cell; they hide it.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    return "'" + std::string(text);
  return std::string(text);
}

}  // namespace tarvek::batch
