#include "platform/windows/NamedMutex.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <thread>

// The holder is whoever has bound a socket to the name. An abstract socket's name is no file: it has no owner
// and no permissions, and it is gone with the socket.

namespace win {

bool NamedMutex::Wait(std::chrono::milliseconds limit) {
  constexpr std::chrono::milliseconds kRetryInterval(2);
  if (FHeld) return true;

  sockaddr_un address{.sun_family = AF_UNIX};
  if (FName.copy(address.sun_path + 1, sizeof address.sun_path - 1) < FName.size()) return false;
  Descriptor claim(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (bind(claim.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EADDRINUSE || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryInterval);
  }
  FHeld = std::move(claim);
  return true;
}

}  // namespace win
