// Spreadsheet text: a text cell of the summary CSV as a spreadsheet may open
// it. Used by the summary's CSV rows for the titles, paths and messages.
// Guarantees: a text that begins with "=", "+", "-", "@", a tab or a carriage
// return, which a spreadsheet would run as a formula, gets a leading
// apostrophe and shows as the text it is; any other text is left alone.
#pragma once

#include <string>
#include <string_view>

namespace tarvek::batch {

std::string spreadsheet_text(std::string_view text);

}  // namespace tarvek::batch
