// Writes the page's index.html from its template and the panels' table, at build time (in the web build
// through node, as Emscripten's toolchain runs what it builds).
//
//   page_gen TEMPLATE OUTPUT
//
// Exit code 1, with why on stderr and OUTPUT left as it was, for a template that cannot be read or filled.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "classroom/page_words.h"

namespace {

bool Read(const char* path, std::string& text) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  char buffer[8192];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read;
}

// Beside the output first, then in its place: a failed write leaves the last page whole.
bool Write(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: page_gen TEMPLATE OUTPUT\n", stderr);
    return 2;
  }
  std::string page_template;
  if (!Read(argv[1], page_template)) {
    std::fprintf(stderr, "page_gen: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const vorti::classroom::FilledPage page = vorti::classroom::FillPage(page_template);
  if (!page.Ok()) {
    std::fprintf(stderr, "page_gen: %s: %s\n", argv[1], page.Error.c_str());
    return 1;
  }
  if (!Write(argv[2], page.Html)) {
    std::fprintf(stderr, "page_gen: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  return 0;
}
