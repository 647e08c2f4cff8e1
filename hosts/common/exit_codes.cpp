#include "hosts/common/exit_codes.h"

#include <algorithm>

namespace vorti {

std::string ExitCodeLines(ExitCodeReader reader, std::span<const ExitCodeMeaning> table) {
  auto meaning = [reader](const ExitCodeMeaning& row) {
    return reader == ExitCodeReader::Page ? row.Page : row.CommandLine;
  };
  std::string text;
  for (size_t i = 0; i < table.size();) {
    const std::string_view said = meaning(table[i]);
    std::string codes;
    size_t next = i;
    for (; next < table.size() && meaning(table[next]) == said; ++next)
      codes += (codes.empty() ? "" : ", ") + std::to_string(table[next].Code);
    i = next;
    if (said.empty()) continue;
    // The meanings line up after the single codes; a group takes the room it needs.
    codes.resize(std::max<size_t>(codes.size() + 2, 5), ' ');
    text += "  " + codes + std::string(said) + "\n";
  }
  return text;
}

}  // namespace vorti
