#include "analysis/fuzz/roc_check.h"

#include "analysis/fuzz/roc_reference.h"
#include "analysis/user_roc_file.h"

namespace tarvek::analysis {

namespace {

UserRocReading in_pieces(std::string_view bytes, std::size_t piece) {
  UserRocParser parser;
  for (std::size_t i = 0; i < bytes.size(); i += piece) parser.feed(bytes.substr(i, piece));
  return parser.finish();
}

std::string compare(const char* what, const UserRocReading& got, const UserRocReading& want) {
  if (got.message != want.message) return std::string(what) + ": \"" + got.message + "\" != \"" + want.message + "\"";
  if (!(got.data == want.data)) return std::string(what) + ": tables differ";
  if (got.data.x.size() != got.data.y.size()) return std::string(what) + ": ragged table";
  return {};
}

}  // namespace

std::string check_roc_input(std::string_view bytes) {
  const UserRocReading want = reference::read_roc_bytes(bytes);
  const std::size_t piece = bytes.empty() ? 1 : static_cast<unsigned char>(bytes.back()) % 13 + 1;
  for (auto [what, got] : {std::pair{"whole", in_pieces(bytes, bytes.size() + 1)},
                           std::pair{"pieces", in_pieces(bytes, piece)}}) {
    if (auto diff = compare(what, got, want); !diff.empty()) return diff;
  }
  // Read in two halves on two threads, as a large file is; only some inputs
  // of some length, for a thread per input is slow.
  if (piece == 1 && bytes.size() >= 64)
    if (auto diff = compare("halves", UserRocParser::read_all(bytes, 1), want); !diff.empty()) return diff;
  return {};
}

}  // namespace tarvek::analysis
