#include "hosts/terminal/device_attributes.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "hosts/terminal/terminal_session.h"

namespace vorti {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any terminal's list; a "reply" beyond it is taken for keys.
constexpr size_t kMaxReply = 128;

std::vector<int> ParseParameters(std::string_view list) {
  std::vector<int> parameters;
  int n = 0;
  for (char c : list) {
    if (c == ';') {
      parameters.push_back(n);
      n = 0;
    } else {
      n = std::min(n * 10 + (c - '0'), 100000);
    }
  }
  if (!list.empty()) parameters.push_back(n);
  return parameters;
}

}  // namespace

void DeviceAttributesReader::Take(char c) {
  if (answered_) {
    others_ += c;
    return;
  }
  if (pending_.empty()) {
    if (c == kEsc) {
      pending_ = c;
    } else {
      others_ += c;
    }
    return;
  }
  const size_t at = pending_.size();
  const bool digit = c >= '0' && c <= '9';
  if (at >= 3 && c == 'c') {
    parameters_ = ParseParameters(std::string_view(pending_).substr(3));
    answered_ = true;
    pending_.clear();
    return;
  }
  const bool fits = at == 1 ? c == '[' : at == 2 ? c == '?' : (digit || c == ';') && at < kMaxReply;
  if (fits) {
    pending_ += c;
    return;
  }
  // No reply after all: what was held is keys (an arrow's ESC [ A, say), and the byte that broke it may
  // start a reply of its own.
  others_ += pending_;
  pending_.clear();
  Take(c);
}

void DeviceAttributesReader::Feed(std::string_view bytes) {
  for (char c : bytes) Take(c);
}

void DeviceAttributesReader::Finish() {
  others_ += pending_;
  pending_.clear();
}

bool AnnouncesSixels(const std::vector<int>& parameters) {
  return std::find(parameters.begin(), parameters.end(), 4) != parameters.end();
}

DeviceAttributesReader AskDeviceAttributes(int input_fd, int output_fd, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  DeviceAttributesReader reader;
  const auto start = Clock::now();
  if (!WriteFully(output_fd, "\x1b[c", 3, static_cast<int>(timeout.count()))) return reader;
  auto deadline = start + timeout;
  bool extended = false;
  while (!reader.Answered()) {
    const auto now = Clock::now();
    if (now >= deadline) {
      // A reply cut in the middle: its rest is near.
      if (!reader.InReply() || extended) break;
      deadline += timeout;
      extended = true;
      continue;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd p = {input_fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;  // the deadline is looked at above
    char buffer[256];
    const ssize_t n = read(input_fd, buffer, sizeof buffer);
    if (n > 0) {
      reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;  // the terminal is gone: the host finds out at its first read
    }
  }
  reader.Finish();
  return reader;
}

}  // namespace vorti
