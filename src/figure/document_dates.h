// Document dates: the creation date the vector formats record, set to the
// source date when one is given (see files/source_date.h). Used by the PDF,
// PostScript and EPS writers. Guarantees: dates are written in UTC, in
// English, whatever the locale and time zone, so equal times give equal bytes.
#pragma once

#include <ctime>
#include <string>

namespace tarvek::figure {

// "1970-01-01T00:00:00Z": the form cairo's PDF metadata takes.
std::string pdf_metadata_date(std::time_t t);

// "Thu Jan  1 00:00:00 1970": the form cairo writes after "%%CreationDate:".
std::string ps_date(std::time_t t);

// Puts `t` on the "%%CreationDate:" line of a PostScript or EPS file's header
// comments, where cairo (up to 1.16 at least) writes the time of writing and
// offers no way to choose it. A comment line changes no drawing, and the
// format holds no byte offsets that the change could spoil.
void set_ps_creation_date(std::string& ps, std::time_t t);

}  // namespace tarvek::figure
