/*
 * Formats times as UTC text for document metadata, and rewrites the creation date in finished
 * PostScript text. Both formatters share one UTC conversion, so the local time zone has no effect.
 */
#include "figure/document_dates.h"

#include <cstdio>
#include <string_view>

namespace tarvek::figure {

namespace {

std::tm utc(std::time_t t) {
  std::tm parts{};
  gmtime_r(&t, &parts);
  return parts;
}

}  // namespace

std::string pdf_metadata_date(std::time_t t) {
  const std::tm u = utc(t);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday,
                u.tm_hour, u.tm_min, u.tm_sec);
  return text;
}

std::string ps_date(std::time_t t) {
  // Fixed English names, as strftime's would follow the locale.
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm u = utc(t);
  char text[80];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", days[u.tm_wday % 7], months[u.tm_mon % 12],
                u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec, u.tm_year + 1900);
  return text;
}

void set_ps_creation_date(std::string& ps, std::time_t t) {
  constexpr std::string_view key = "%%CreationDate:";
  constexpr std::string_view end_of_header = "%%EndComments";
  const std::size_t header_end = ps.find(end_of_header);
  // The search ends at the end-of-comments mark, so a matching line in the body stays untouched;
  // without the mark, npos lets it run through the whole text.
  for (std::size_t at = 0; at < ps.size() && at < header_end;) {
    const std::size_t line_end = ps.find('\n', at);
    const std::size_t next = line_end == std::string::npos ? ps.size() : line_end;
    // The range leaves out the newline, so the line break survives a date of another length.
    // Without a matching line the text stays as it was.
    if (std::string_view(ps).substr(at, next - at).starts_with(key)) {
      ps.replace(at, next - at, std::string(key) + " " + ps_date(t));
      return;
    }
    at = next + 1;
  }
}

}  // namespace tarvek::figure
