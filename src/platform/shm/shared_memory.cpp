#include "platform/shm/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zyn::platform {

void* map_existing_shared_memory(const std::string& name, size_t size)
{
    if (name.empty() || name.find('/') != std::string::npos || size == 0)
        return nullptr;
    const std::string object = "/" + name;
    const int fd = shm_open(object.c_str(), O_RDWR, 0);
    if (fd < 0)
        return nullptr;
    // A publisher that made the object smaller than the link would turn our
    // writes into bus errors: such an object counts as one that cannot be viewed.
    struct stat info {};
    void* view = MAP_FAILED;
    if (fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) >= size)
        view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return view == MAP_FAILED ? nullptr : view;
}

}  // namespace zyn::platform
