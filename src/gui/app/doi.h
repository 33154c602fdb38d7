// The publication's DOI: shown under the notebook and opened from the DOI
// label and the About window's logo.
#pragma once

namespace tarvek::app {

inline constexpr const char* doi = "10.1256/003590002320603584";
inline constexpr const char* doi_resolver = "https://doi.org/";

}  // namespace tarvek::app
