// Opening input files without waiting on pipes and devices.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::FILE* OpenRegularFileForReading(const std::filesystem::path& file) {
    // O_NONBLOCK: opening a FIFO for reading otherwise waits until a writer opens it.
    // The file type is then taken from the descriptor itself, so the name cannot be
    // swapped for something else between the test and the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) ::close(fd);
    return stream;
}

}  // namespace plat
