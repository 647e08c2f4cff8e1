// The terminal's primary device attributes: asked for with ESC [ c, answered with ESC [ ? Ps ; ... ; Ps c,
// whose parameters list what the terminal has (4: sixel graphics). The environment's variables do not tell
// every terminal that has sixels; the terminal itself does. Some terminals never answer, and a person may
// type while the answer is awaited: those keys are kept for the key decoder.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vorti {

// Picks the reply out of the bytes that come from the terminal; the other bytes are kept in their order.
class DeviceAttributesReader {
 public:
  // Bytes as they are read; a reply may be cut between two reads.
  void Feed(std::string_view bytes);
  // Nothing more is awaited: the start of a reply without its end is no reply, its bytes are keys.
  void Finish();

  bool Answered() const { return answered_; }
  // The bytes so far end in what may be the start of a reply.
  bool InReply() const { return !pending_.empty(); }
  const std::vector<int>& Parameters() const { return parameters_; }
  // Every byte that was not the reply (keys typed meanwhile), and, once answered, all that came after it.
  const std::string& Others() const { return others_; }

 private:
  void Take(char c);

  std::string pending_;  // what may be the start of a reply
  std::string others_;
  std::vector<int> parameters_;
  bool answered_ = false;
};

bool AnnouncesSixels(const std::vector<int>& parameters);

// Asks the terminal that output_fd writes to, and reads input_fd (non-blocking) for its reply for at most
// timeout, or for twice as long when a reply has begun by then.
DeviceAttributesReader AskDeviceAttributes(int input_fd, int output_fd, std::chrono::milliseconds timeout);

}  // namespace vorti
