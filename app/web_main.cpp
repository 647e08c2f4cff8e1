// The entry point of the web version: the page's query is its options (index.html passes each name and value
// of ?rate=30 in turn), the host is the page's canvas, and every end leaves the page in its "ended" state
// (Module.onExit).
#include <span>
#include <string>
#include <string_view>

#include "app/run_app.h"
#include "hosts/web/page_query.h"
#include "hosts/web/web_host.h"

int main(int argc, char** argv) {
  // The page's help names no hosts: it has one, and the query cannot choose.
  auto usage = [](std::span<const std::string_view>) { return vorti::PageUsageText(); };
  return vorti::RunApp(std::span<const char* const>(argv + 1, argc - 1),
                       {vorti::ParsePageQuery, usage, vorti::OpenWebHost, "?", "?help"});
}
