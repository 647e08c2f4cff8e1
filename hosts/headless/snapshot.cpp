#include "hosts/headless/snapshot.h"

#include <fcntl.h>
#include <png.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>

#include "hosts/common/picture.h"
#include "platform/cp437.h"

namespace vorti {
namespace {

// Why a snapshot does not go where the name points, or empty when it can: only a regular file is replaced.
std::string RefusedTarget(const struct stat& target) {
  // The link would be replaced by the snapshot, or followed to replace some other file without a word.
  if (S_ISLNK(target.st_mode)) return "it is a symbolic link, which a snapshot does not follow";
  if (S_ISREG(target.st_mode)) return "";
  const char* kind = S_ISDIR(target.st_mode)    ? "folder"
                     : S_ISFIFO(target.st_mode) ? "FIFO"
                     : S_ISCHR(target.st_mode)  ? "character device"
                     : S_ISBLK(target.st_mode)  ? "block device"
                     : S_ISSOCK(target.st_mode) ? "socket"
                                                : "special file";
  return std::string("it is a ") + kind + ", not a regular file";
}

// A new file beside path, made with O_EXCL (a name that exists, a planted link included, is never opened) and
// mode 0666, so that it gets the permissions of the umask, as any new file.
int CreateTemporary(const std::string& path, std::string& temporary) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits))
      bits =
          static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) * 31 + attempt;
    temporary = folder + ".vortimagnetic-";
    for (int i = 0; i < 8; ++i, bits /= kLetters.size()) temporary += kLetters[bits % kLetters.size()];
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes bytes to a new file and renames it over path once all of them are on the disk: until then path
// stays as it was, and a failure removes only the new file.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error) {
  struct stat target {};
  if (lstat(path.c_str(), &target) == 0) {
    error = RefusedTarget(target);
    if (!error.empty()) return false;
  } else if (errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int failure = 0;
  for (size_t done = 0; done < bytes.size() && failure == 0;) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
    } else if (count < 0 && errno != EINTR) {
      failure = errno;
    }
  }
  if (failure == 0 && fsync(fd) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temporary.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temporary.c_str());
    error = std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace

DisplayImage CaptureDisplay(const Machine& machine) {
  DisplayImage image;
  image.Width = kPictureWidth;
  image.Pixels.resize(kPicturePixels);
  image.Height = RenderIndices(machine, false, std::span<uint8_t, kPicturePixels>(image.Pixels));
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
  return image;
}

bool SavePngSnapshot(const Machine& machine, const std::string& path, std::string& error) {
  const DisplayImage picture = CaptureDisplay(machine);
  std::array<uint8_t, 3 * kPalette.size()> colour_map{};
  for (size_t i = 0; i < kPalette.size(); ++i) {
    colour_map[3 * i] = static_cast<uint8_t>(kPalette[i] >> 16);
    colour_map[3 * i + 1] = static_cast<uint8_t>(kPalette[i] >> 8);
    colour_map[3 * i + 2] = static_cast<uint8_t>(kPalette[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width);
  image.height = static_cast<png_uint_32>(picture.Height);
  // With a colour map the pixels are its indices: the file is a palette PNG, 4 bits a pixel for 16 colours.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(kPalette.size());
  // Encoded in memory: libpng's own file writer truncates the file first and removes the name on a failure.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  const auto png = std::make_unique_for_overwrite<uint8_t[]>(size);
  if (png_image_write_to_memory(&image, png.get(), &size, 0, picture.Pixels.data(), picture.Width,
                                colour_map.data()) == 0) {
    error = image.message[0] != '\0' ? image.message : "the PNG could not be made";
    png_image_free(&image);
    return false;
  }
  png_image_free(&image);
  return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(png.get()), size), error);
}

std::string TextSnapshot(const Machine& machine) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 0; row < Machine::kRows; ++row) {
    for (int column = 0; column < Machine::kColumns; ++column)
      AppendUtf8(out, Cp437ToUnicode(machine.Cell(column, row).Character));
    out += '\n';
  }
  out += "--- foreground\n";
  for (int row = 0; row < Machine::kRows; ++row) {
    for (int column = 0; column < Machine::kColumns; ++column)
      out += kHex[machine.Cell(column, row).Attribute & 0x0F];
    out += '\n';
  }
  out += "--- background\n";
  for (int row = 0; row < Machine::kRows; ++row) {
    for (int column = 0; column < Machine::kColumns; ++column)
      out += kHex[(machine.Cell(column, row).Attribute >> 4) & 0x07];
    out += '\n';
  }
  return out;
}

bool SaveTextSnapshot(const Machine& machine, const std::string& path, std::string& error) {
  return ReplaceFile(path, TextSnapshot(machine), error);
}

}  // namespace vorti
