// The headless host's --keys-file: the key script read from a file, a pipe, a FIFO or a device, in bounded
// time and memory.
#pragma once

#include <cstddef>
#include <string>

namespace vorti {

// The most that is read: a script of thousands of keys is a few KiB, and anything far larger is not a script
// (a device, the wrong file).
inline constexpr size_t kKeyScriptFileLimit = 16 * 1024 * 1024;

// How long a pipe, a FIFO or a device may keep the start waiting for the next bytes of a script.
inline constexpr int kKeyScriptWaitMilliseconds = 1000;

// Reads the file at path into contents, or says in error why not (a message that names the file) and leaves
// contents empty. Refuses more than kKeyScriptFileLimit bytes, and a source that gives nothing for
// kKeyScriptWaitMilliseconds without ending.
bool ReadKeyScriptFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace vorti
